#pragma once
#include <QApplication>

// The program's application object: an exception that escapes an event handler is shown to
// the user instead of ending the program.
class TavixApplication : public QApplication
{
    Q_OBJECT
public:
    TavixApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The guard's reporter and the model's notices, both shown through the message helper.
    static void instalarRelatores();
    // Qt's own texts (standard buttons, dialogs) in Portuguese; false when not installed.
    static bool carregarTraducaoQt(QCoreApplication *app);
};
