// The project reader: a project refused raises its message and builds nothing; one taken saves
// to bytes that load again to the same bytes. The load that takes the blocks' digits out of the
// parse answers exactly as the load that parses them: the same refusal, or the same project.
#include "FuzzCommon.h"
#include "common/UserError.h"
#include "project/ProjectFile.h"
#include "project/Projeto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::writeInput("fuzz.pjc", data, size);
    std::unique_ptr<Projeto> whole;
    QString wholeRefusal;
    try {
        whole = ProjectFile::LoadWhole(path, nullptr);
    } catch (const ProjectLoadError &e) {
        wholeRefusal = e.message() + QLatin1Char('|') + e.detail();
    }
    std::unique_ptr<Projeto> projeto;
    try {
        projeto = ProjectFile::Load(path, nullptr);
    } catch (const ProjectLoadError &e) {
        FUZZ_CHECK(!e.message().isEmpty());
        FUZZ_CHECK(e.message() + QLatin1Char('|') + e.detail() == wholeRefusal);
        return 0;
    }
    FUZZ_CHECK(whole != nullptr);
    FUZZ_CHECK(ProjectFile::AvisoDanificados(*projeto) == ProjectFile::AvisoDanificados(*whole));
    QByteArray saved;
    try {
        ProjectFile::ToBytes(*projeto); // settles each block's length
        saved = ProjectFile::ToBytes(*projeto);
    } catch (const UserError &) {
        return 0;
    }
    ProjectFile::ToBytes(*whole);
    FUZZ_CHECK(ProjectFile::ToBytes(*whole) == saved);
    const QString again = Fuzz::writeInput("fuzz2.pjc", reinterpret_cast<const uint8_t *>(saved.constData()),
                                           size_t(saved.size()));
    std::unique_ptr<Projeto> reloaded;
    try {
        reloaded = ProjectFile::Load(again, nullptr);
    } catch (const ProjectLoadError &) {
        Fuzz::broken("a saved project does not load");
    }
    ProjectFile::ToBytes(*reloaded);
    FUZZ_CHECK(ProjectFile::ToBytes(*reloaded) == saved);
    return 0;
}
