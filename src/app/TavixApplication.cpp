/*
 * Application object that catches any exception escaping event delivery and reports it through the
 * guard. It also routes error reports and notices to message boxes and loads Qt's Brazilian
 * Portuguese translation.
 */
#include "TavixApplication.h"

#include "common/Guard.h"
#include "common/Notifier.h"
#include "dialogs/Mensagens.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TavixApplication::TavixApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TavixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Last resort: every handler has its own guard; this keeps the program running anyway.
        Guard::report(Guard::currentExceptionText());
        // Returning false treats the event as not handled.
        return false;
    }
}

void TavixApplication::instalarRelatores()
{
    Guard::setReporter([](const QString &texto) { Mensagens::erro(texto); });
    // Errors go to error boxes and notices to information boxes, both with no parent window.
    Notifier::setHandler([](const QString &texto) { Mensagens::informa(texto); });
}

bool TavixApplication::carregarTraducaoQt(QCoreApplication *app)
{
    // The translator is parented to the application so it lasts as long as the application does.
    // It is deleted at once when loading fails.
    auto *tradutor = new QTranslator(app);
    // QTranslator tries qtbase plus "_" and the locale's names, such as qtbase_pt_BR, in Qt's
    // translations folder.
    if (tradutor->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(tradutor);
        return true;
    }
    delete tradutor;
    return false;
}
