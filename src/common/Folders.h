#pragma once
#include <QString>
#include <QStringList>

// The program's two folders. Nothing else asks the working directory or
// applicationDirPath(), so tests can point both at temporary folders.
//  - programDir: the program's own folder (plug-ins, shipped templates, package.release);
//    it may be read-only.
//  - dataDir: programDir when writable (tried once per folder, with a file), otherwise the
//    user's AppDataLocation; everything
//    the program writes lives here.
class Folders
{
public:
    static QString programDir();
    static QString dataDir();

    // Template folders in lookup order: dataDir/Equipamentos, then programDir/Equipamentos
    // when that is another folder.
    static QStringList templateDirs();
    // A bare file name resolved through templateDirs() (first existing wins); an absolute
    // path is returned as given. Falls back to dataDir/Equipamentos/name.
    static QString resolveTemplate(const QString &fileName);

    // Overrides for tests and tools; an empty text restores the default.
    static void setProgramDir(const QString &dir);
    static void setDataDir(const QString &dir);
};
