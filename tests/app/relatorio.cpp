// Writes the PDF report of a project file, for the README's picture of its first page:
// build/tests/tavix_relatorio tests/app/data/demonstracao.pjc relatorio.pdf
#include "app/RelatorioProjeto.h"
#include "common/Folders.h"
#include "common/SafeFile.h"
#include "project/ProjectFile.h"
#include "project/Projeto.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Uso: tavix_relatorio PROJETO.pjc SAIDA.pdf\n");
        return 2;
    }
    // Both the program and data folders are the build's binary folder.
    Folders::setProgramDir(QStringLiteral(TAVIX_BIN_DIR));
    Folders::setDataDir(QStringLiteral(TAVIX_BIN_DIR));
    try {
        // Made absolute once, and used both to load the project and to name it in the report.
        const QString arquivo = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
        const auto projeto = ProjectFile::Load(arquivo, nullptr);
        QString motivo;
        // The PDF bytes go out through SafeFile::write; on failure its reason is printed and the
        // exit code is 1.
        if (!SafeFile::write(QString::fromLocal8Bit(argv[2]),
                             RelatorioProjeto::pdf(*projeto, arquivo, QDateTime::currentDateTime()),
                             &motivo)) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(motivo));
            return 1;
        }
    } catch (const ProjectLoadError &e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.message()));
        return 1;
    }
    return 0;
}
