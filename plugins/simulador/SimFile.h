#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

// One simulated device, as an `equip` element of the simulation file describes it.
struct SimDevice {
    int32_t end = 0;
    uint32_t id_equip = 0;
    uint16_t v_dados = 0;
    QByteArray nome;     // UTF-8, at most 63 bytes
    QByteArray firmware; // UTF-8, at most 31 bytes
    QByteArray local;    // UTF-8, at most 63 bytes
    QByteArray dados;    // the data block
    int64_t relogio = 0; // clock offset from the computer's, in seconds
    bool mudo = false;
    bool sem_info = false;
    bool falha_reset = false;
    bool falha_relogio = false;
    std::optional<uint32_t> falha_leitura;
    std::optional<uint32_t> falha_escrita;
    std::optional<uint32_t> tam_informado; // block size the identification reports instead of the real one

    // Every attribute as read, in file order, so unknown ones survive the write-back.
    QList<std::pair<QString, QString>> attributes;
};

// The contents of a simulation file: root `simulador`, one `equip` per device.
struct SimFile {
    // A comment or an element other than `equip` under the root, kept for the write-back.
    struct Extra {
        qsizetype position = 0; // written before the device of this index
        bool isComment = false;
        QString comment;
        QByteArray element; // the element as XML text
    };

    // Network-wide fault switches live here too: recusa_conexao="1" (Connect fails without a
    // reason), recusa_blocos="1" (GetMaxBlockSize answers 0).
    QList<std::pair<QString, QString>> rootAttributes;
    QStringList prolog;   // comments before the root element
    QStringList epilogue; // comments after it
    QList<SimDevice> devices;
    QList<Extra> extras;

    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;
    static constexpr int maxDepth = 64;
    static constexpr int maxAttributes = 1024; // per element, counted before the XML reader runs
    static constexpr qsizetype maxBlock = 16 * 1024 * 1024;
    static constexpr int64_t maxClockOffset = 200LL * 366 * 86400;

    // Parses the file's bytes; on failure returns false with *error (Portuguese, without the
    // file name). A DTD, nesting deeper than maxDepth or a malformed value are failures.
    bool parse(const QByteArray &bytes, QString *error);
    QByteArray serialize() const;

    // Loads and saves a file; messages name the file. save() goes through SafeFile and
    // checks that the written bytes read back.
    bool load(const QString &path, QString *error);
    bool save(const QString &path, QString *error) const;
};
