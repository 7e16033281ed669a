#pragma once
#include "model/ListaItens.h"
#include "model/VxBuffer.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QDomElement;
namespace Var
{
class Variavel;
class VarUnsigned;
} // namespace Var

// One record of a data conversion between template versions, for the new device's
// variables (struct members one each, "Struct / Membro") and for old variables that
// have no counterpart.
struct RegistroConversao {
    enum class Resultado {
        Copiado,  // the old value was taken
        Padrao,   // the old value was its default, or there was no old variable
        Recusado, // the new variable refused the old text (mensagem says why)
        Removido, // an old variable with no counterpart in the new template
    };
    QString grupo;
    QString descricao;
    QString textoAntigo;
    QString textoNovo;
    Resultado resultado = Resultado::Padrao;
    QString mensagem;

    // "copiado", "padrão", "recusado", "removido"
    static QString nomeResultado(Resultado r);
};
using LogConversao = std::vector<RegistroConversao>;

// One device of a network, built from its model's template: header, item lists, variable
// groups, and what belongs to the physical unit (address, location, flags).
class Equipamento
{
public:
    // One page of the editor: a named group of variables in document order.
    struct GrupoVars {
        QString descricao;
        std::vector<std::unique_ptr<Var::Variavel>> vars;
    };

    // Why DecodeData turned a "vxconfigs" block down (the device then holds its defaults).
    static const QString MsgBlocoVazio;       // "Bloco de dados vazio"
    static const QString MsgBlocoMarcador;    // "Bloco de dados inválido (marcador inicial)"
    static const QString MsgBlocoChecksum;    // "Bloco de dados inválido (checksum)"
    static const QString MsgTextoHexadecimal; // "Bloco de dados inválido (texto hexadecimal)"

    // A device whose stored block was refused at a project load holds its template's defaults,
    // which must never pass for its values: it cannot be a copy's source nor be written.
    static const QString MsgDanificado;        // "Dados do equipamento danificados."
    static const QString MsgEscritaDanificado; // "... leia o equipamento antes de escrever."

    Equipamento();
    // Loads the template with defaults when the name is not empty; see LoadError().
    explicit Equipamento(const QString &templateFile);
    ~Equipamento();
    Equipamento(const Equipamento &) = delete;
    Equipamento &operator=(const Equipamento &) = delete;

    // Loads a template: a bare file name is looked up in the template folders, a path is
    // used as given. All or nothing: on false the device has no group, list or checksum
    // variable, its header is what it was, and LoadError() says why (file and line/column,
    // or element and attribute).
    bool LoadTemplate(const QString &fileName, bool setDefaults);
    const QString &LoadError() const { return loadError; }
    // Full path of the last template loaded (or tried).
    const QString &TemplatePath() const { return templatePath; }

    void SetAddress(int32_t address);
    uint32_t GetGroupCount() const { return static_cast<uint32_t>(groups.size()); }
    // Raises std::out_of_range at or beyond GetGroupCount().
    GrupoVars &GetGroup(uint32_t index) const { return *groups.at(index); }
    // The first list with this id, or null.
    Lista::ListaItens *FindList(uint32_t id) const;
    // FindList as the variable factory asks for it; valid while the device lives.
    Lista::Busca BuscaListas() const
    {
        return [this](uint32_t id) -> const Lista::ListaItens * { return FindList(id); };
    }

    // The data block of the current values; null when the device has no known mode.
    // In "vxconfigs" mode tam_bloco becomes the block's length. A damaged device raises
    // UserError(MsgDanificado): its defaults are not its values.
    std::unique_ptr<VxBuffer> EncodeData();
    // Sets every variable from a block. Returns false when a "vxconfigs" block is turned
    // down (empty, no start marker, bad checksum): every variable then holds its default
    // and *rejected says why. Buffer and variable errors propagate as exceptions. A block
    // taken whole clears the damaged state (a read from the device, a copy onto it).
    [[nodiscard]] bool DecodeData(VxBuffer &buffer, QString *rejected = nullptr);
    void LoadDefaults();
    // Upper-case hexadecimal of EncodeData(); empty when there is no block.
    QString GetDataText();
    // Decodes hexadecimal text; text that is not pairs of hex digits is turned down too.
    [[nodiscard]] bool SetDataText(const QString &text, QString *rejected = nullptr);
    // The same from Latin-1 text (a view of a file's bytes).
    [[nodiscard]] bool SetDataHex(QByteArrayView text, QString *rejected = nullptr);
    // target.DecodeData(source.EncodeData()) for devices of the same id_equip and v_dados;
    // false (nothing done) when they differ.
    static bool CopyData(Equipamento &source, Equipamento &target);
    // Reflected CRC-16, polynomial 0x8005: start 0 is CRC-16/ARC ("raw" blocks), start
    // 0xFFFF is CRC-16/MODBUS ("vxconfigs" blocks).
    static uint16_t BlockChecksum(const uint8_t *bytes, uint32_t count, uint16_t start);

    // Takes over the identity fields and every non-default value of a device of another
    // data version; false when any value was refused (the others are still taken). The
    // log, when asked for, gets one record per variable.
    bool ConvertFrom(const Equipamento &source, LogConversao *log = nullptr);
    // The value of the first variable of that group and description, as text, when it is
    // not its default.
    bool FindValueText(const QString &groupDescricao, const QString &varDescricao, QString *text) const;
    // Increment(n) on every variable marked incr_on_copy.
    void IncrementCopies(uint32_t n);

    // Damaged: why the stored block was refused (empty when sound), and that block's text,
    // kept verbatim so that a save writes it back unchanged.
    bool Danificado() const { return !motivoDanificado.isEmpty(); }
    const QString &MotivoDanificado() const { return motivoDanificado; }
    QString DadosGuardados() const { return QString::fromUtf8(dadosGuardados); }
    // The same text in UTF-8, as it is kept: a stored block can be most of a large project.
    const QByteArray &DadosGuardadosUtf8() const { return dadosGuardados; }
    // Marks the device damaged (reason must not be empty) and gives it its defaults.
    void MarcarDanificado(const QString &reason, const QString &storedText);
    void MarcarDanificado(const QString &reason, const QByteArray &storedUtf8);

    QString nome_equip;
    uint32_t id_equip = 0;
    uint32_t v_dados = 0;
    uint32_t tam_bloco = 0;
    int32_t end = -1;
    QString end_string;
    QString local;
    std::unique_ptr<Var::VarUnsigned> checksumVar;
    std::vector<std::unique_ptr<Lista::ListaItens>> lists;
    std::vector<std::unique_ptr<GrupoVars>> groups;
    bool lastOperationOk = true;
    bool hasAddress = false;
    bool modified = false;
    QString modo_template;

    // A device of this template file with the values it is built with, for a bulk job to copy
    // (see TemplateCache); null with *error set as LoadError() would say.
    static std::shared_ptr<const Equipamento> BuildPrototype(const QString &path, QString *error);
    // A device of this device's template built by copying it instead of reading the file: the
    // same header, lists and variables (with this device's values), nothing of the unit.
    std::unique_ptr<Equipamento> CopiaDoModelo() const;

private:
    bool buildFromFile(const QString &path, bool setDefaults, QString *error);
    void buildFromRoot(const QDomElement &root, bool setDefaults);
    // Takes the template part (header, lists, variables with their values) of another device.
    void copyTemplate(const Equipamento &prototype);
    Var::Variavel *findVariable(const QString &groupDescricao, const QString &varDescricao) const;

    // The variables' entry names in decode order, shared by the copies of one template.
    std::shared_ptr<const VxBuffer::EntryNames> nomesEntradas() const;

    QString loadError;
    QString templatePath;
    mutable std::shared_ptr<const VxBuffer::EntryNames> m_nomesEntradas;
    QString motivoDanificado;
    QByteArray dadosGuardados;
};
