#pragma once
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The index of the template files: one entry per file with its header, in file-name order.
// The process-wide catalogue scans the template folders (dataDir/Equipamentos, then
// programDir/Equipamentos; a name in both is taken from dataDir). Its entries are guarded by
// a lock, so Find on a worker thread never overlaps a Reload on the main thread.
class ListaTemplatesGlobal
{
public:
    struct Template {
        QString arquivo; // file name with extension, no folder
        uint32_t id_equip = 0;
        uint32_t v_dados = 0;
        QString nome_equip;
        QString firmware; // as written in the file
        QString modo_template;
        QString caminho; // full path of the file
    };
    // A file left out of the catalogue, and why.
    struct Ignorado {
        QString arquivo;
        QString caminho;
        QString motivo;
    };

    // The process-wide catalogue, created and scanned at the first call. After Destroy()
    // it returns null and never creates a catalogue again.
    static ListaTemplatesGlobal *Instance();
    // Destroys the process-wide catalogue (at shutdown) and marks it destroyed.
    static void Destroy();
    static bool IsDestroyed();

    // A catalogue of the given folders, in lookup order (tools and tests); not scanned yet.
    explicit ListaTemplatesGlobal(const QStringList &folders);
    ListaTemplatesGlobal(const ListaTemplatesGlobal &) = delete;
    ListaTemplatesGlobal &operator=(const ListaTemplatesGlobal &) = delete;

    // Appends one entry per readable template file; unreadable ones go to Ignorados().
    void Scan();
    // Scans anew; when no template file is found at all, the entries stay as they were.
    void Reload();

    uint32_t Count() const;
    // Raises std::out_of_range at or beyond Count().
    Template GetTemplate(uint32_t index) const;
    // A copy of the first entry with that pair.
    std::optional<Template> Find(uint32_t id_equip, uint32_t v_dados) const;
    QList<Template> Entries() const;
    // Files of the last scan that could not be read, with their reasons.
    QList<Ignorado> Ignorados() const;

    // Reads a template file's header; false with *error naming the file and the reason.
    static bool ReadHeader(const QString &path, Template *entry, QString *error);

private:
    struct Arquivo {
        QString nome;
        QString caminho;
    };
    QList<Arquivo> listFiles() const;
    void scanFiles(const QList<Arquivo> &files, bool replace);

    const QStringList folders;
    mutable QMutex mutex;
    QList<Template> entries;
    QList<Ignorado> ignorados;
};
