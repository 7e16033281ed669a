#include "app/TMainForm.h"
#include "app/TavixApplication.h"
#include "common/Guard.h"
#include "dialogs/Mensagens.h"

int main(int argc, char **argv)
{
    TavixApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    TavixApplication::carregarTraducaoQt(&app);
    TavixApplication::instalarRelatores();

    int rc = 0;
    QString erro;
    const bool ok = Guard::capture(
        [&] {
            TMainForm janela;
            if (janela.outraInstancia()) return;
            janela.show();
            rc = QApplication::exec();
        },
        &erro);
    if (!ok) {
        // A start that failed ends with its message, and the process says it failed.
        Mensagens::erro(erro);
        return 1;
    }
    return rc;
}
