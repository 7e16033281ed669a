/*
 * Builds a device from an XML template, either parsed from the file or copied from a cached
 * prototype, and converts its variables to and from a data block. modo_template chooses between
 * two layouts: "raw", a buffer of tam_bloco bytes closed by a checksum variable, and "vxconfigs",
 * entries between start and end markers followed by a CRC-16. Decoding first resets every value to
 * its default, and a block that fails its checks leaves the defaults in place. Hex text and
 * copying between devices both go through EncodeData and DecodeData, and a successful decode
 * clears any damage mark set by MarcarDanificado.
 */
#include "Equipamento.h"

#include "DeviceText.h"
#include "TemplateCache.h"
#include "TemplateRules.h"
#include "common/Folders.h"
#include "common/Regional.h"
#include "common/UserError.h"
#include "common/XmlPrescan.h"
#include "model/CriaVariavel.h"
#include "model/TemplateAttrs.h"
#include "model/VarNumeric.h"
#include "model/Variavel.h"
#include "model/VxBuffer.h"

#include <QDir>
#include <QDomDocument>
#include <array>

const QString Equipamento::MsgDanificado = QStringLiteral("Dados do equipamento danificados.");
const QString Equipamento::MsgEscritaDanificado =
    QStringLiteral("Dados do equipamento danificados: leia o equipamento antes de escrever.");
// DecodeData points at one of these block messages and copies it into the caller's rejected
// string.
const QString Equipamento::MsgBlocoVazio = QStringLiteral("Bloco de dados vazio");
const QString Equipamento::MsgBlocoMarcador = QStringLiteral("Bloco de dados inválido (marcador inicial)");
const QString Equipamento::MsgBlocoChecksum = QStringLiteral("Bloco de dados inválido (checksum)");
const QString Equipamento::MsgTextoHexadecimal =
    QStringLiteral("Bloco de dados inválido (texto hexadecimal)");

namespace
{
const QLatin1StringView markerStart("__VXCONFIGS_START");
const QLatin1StringView markerEnd("__VXCONFIGS_END");

// Limit for a "raw" block: the same cap the program puts on a block a device reports.
constexpr uint32_t maxRawBlock = 16u * 1024u * 1024u;

// tables[k][x]: the change byte x makes followed by k zero bytes, so that eight bytes are
// folded in with eight look-ups.
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
// Row 0 is the bytewise table for the reflected polynomial 0xA001, the one used by CRC-16/ARC and
// Modbus; each later row passes the previous row's entry through one more zero byte, giving the
// rows BlockChecksum combines.
constexpr CrcTables crcTables()
{
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[0][i] = c;
    }
    for (size_t k = 1; k < 8; ++k)
        for (size_t i = 0; i < 256; ++i)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}
// Computed at compile time, so no table is built while the program runs.
constexpr CrcTables crc16 = crcTables();

// Runs f and puts the element in front of the message of a UserError it raises.
template <class F> void withContext(const QDomElement &e, F &&f)
{
    try {
        f();
    } catch (const UserError &err) {
        throw UserError(TemplateAttrs::describe(e) + QStringLiteral(": ") + err.message());
    }
}

// The firmware value is only checked, never stored; either '.' or ',' is accepted as the
// separator, so both "1.5" and "1,5" pass.
void readFirmware(const QDomElement &root)
{
    const QString text = TemplateAttrs::required(root, QStringLiteral("firmware"));
    if (!Regional::parseFloat(text, QLatin1Char('.')) && !Regional::parseFloat(text, QLatin1Char(',')))
        TemplateAttrs::throwInvalid(QStringLiteral("firmware"), text);
}
} // namespace

QString RegistroConversao::nomeResultado(Resultado r)
{
    switch (r) {
    case Resultado::Copiado:
        return QStringLiteral("copiado");
    case Resultado::Padrao:
        return QStringLiteral("padrão");
    case Resultado::Recusado:
        return QStringLiteral("recusado");
    case Resultado::Removido:
        return QStringLiteral("removido");
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

Equipamento::Equipamento() = default;

Equipamento::Equipamento(const QString &templateFile)
{
    // An empty name leaves a device with no groups; the result of LoadTemplate is dropped, so a
    // caller learns of a failure only through loadError.
    if (!templateFile.isEmpty()) LoadTemplate(templateFile, true);
}

Equipamento::~Equipamento() = default;

bool Equipamento::LoadTemplate(const QString &fileName, bool setDefaults)
{
    loadError.clear();
    templatePath = Folders::resolveTemplate(fileName);

    // The header fields are saved because buildFromRoot overwrites them as it goes; fail restores
    // them, so a rejected template keeps the old identity but ends with no variables, lists or
    // checksum.
    const QString oldNome = nome_equip;
    const uint32_t oldId = id_equip, oldVersao = v_dados, oldTam = tam_bloco;
    const QString oldModo = modo_template;
    auto fail = [&](const QString &reason) {
        groups.clear();
        checksumVar.reset();
        lists.clear();
        m_nomesEntradas.reset();
        nome_equip = oldNome;
        id_equip = oldId;
        v_dados = oldVersao;
        tam_bloco = oldTam;
        modo_template = oldModo;
        loadError = reason;
        return false;
    };

    // Cleared before either path, since both copyTemplate and buildFromRoot append to groups and
    // lists.
    groups.clear();
    checksumVar.reset();
    lists.clear();
    m_nomesEntradas.reset();

    QString error;
    if (TemplateCache::active()) {
        // A bulk job: the template is built once and each device takes a copy of it.
        const std::shared_ptr<const Equipamento> prototype = TemplateCache::prototype(templatePath, &error);
        if (!prototype) return fail(error);
        copyTemplate(*prototype);
        // Prototypes are built without defaults, so they are applied to the copy only when asked
        // for.
        if (setDefaults) LoadDefaults();
        return true;
    }
    if (!buildFromFile(templatePath, setDefaults, &error)) return fail(error);
    return true;
}

bool Equipamento::buildFromFile(const QString &path, bool setDefaults, QString *error)
{
    QDomDocument doc;
    // The size cap, DTD, depth and attribute checks run in XmlPrescan before parsing; its reasons
    // already name the file, so no prefix is added here.
    if (!XmlPrescan::loadDocument(path, XmlPrescan::TemplateMaxBytes, &doc, error)) return false;
    const QString prefix = QStringLiteral("Arquivo '%1': ").arg(QDir::toNativeSeparators(path));
    // Both UserError and any other std::exception become a prefixed error string, so an error in
    // the template is reported through *error rather than thrown.
    try {
        buildFromRoot(doc.documentElement(), setDefaults);
    } catch (const UserError &e) {
        *error = prefix + e.message();
        return false;
    } catch (const std::exception &e) {
        *error = prefix + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Built without defaults and with the entry-name index made up front, so every copy shares that
// index through copyTemplate instead of each building its own.
std::shared_ptr<const Equipamento> Equipamento::BuildPrototype(const QString &path, QString *error)
{
    auto prototype = std::make_shared<Equipamento>();
    prototype->templatePath = path;
    if (!prototype->buildFromFile(path, false, error)) return nullptr;
    prototype->nomesEntradas();
    return prototype;
}

// Carries only the template structure and templatePath; address, location, flags and damage state
// stay at their defaults.
std::unique_ptr<Equipamento> Equipamento::CopiaDoModelo() const
{
    auto copia = std::make_unique<Equipamento>();
    copia->templatePath = templatePath;
    copia->copyTemplate(*this);
    return copia;
}

// The lists are copied before the variables are cloned so that each clone is given a lookup over
// this device's own lists rather than the prototype's.
void Equipamento::copyTemplate(const Equipamento &prototype)
{
    nome_equip = prototype.nome_equip;
    id_equip = prototype.id_equip;
    v_dados = prototype.v_dados;
    tam_bloco = prototype.tam_bloco;
    modo_template = prototype.modo_template;
    lists.reserve(prototype.lists.size());
    for (const auto &list : prototype.lists)
        lists.push_back(std::make_unique<Lista::ListaItens>(*list));
    const Lista::Busca own = BuscaListas();
    if (prototype.checksumVar) checksumVar = std::make_unique<Var::VarUnsigned>(*prototype.checksumVar);
    groups.reserve(prototype.groups.size());
    for (const auto &g : prototype.groups) {
        auto group = std::make_unique<GrupoVars>();
        group->descricao = g->descricao;
        group->vars.reserve(g->vars.size());
        for (const auto &v : g->vars)
            group->vars.push_back(v->Clone(own));
        groups.push_back(std::move(group));
    }
    // The name index is shared rather than copied: it depends only on the tags, and the copy has
    // the same tags in the same order.
    m_nomesEntradas = prototype.m_nomesEntradas;
}

// The header is read first, then the optional checksum variable and the header rules, then the
// lists, and the groups last, since CriaVariavel looks list ids up through BuscaListas; one tags
// set is shared by every group's checkVariable call.
void Equipamento::buildFromRoot(const QDomElement &root, bool setDefaults)
{
    withContext(root, [&] {
        nome_equip = TemplateAttrs::required(root, QStringLiteral("nome_equip"));
        id_equip = TemplateAttrs::requiredU32(root, QStringLiteral("id_equip"));
        readFirmware(root);
        v_dados = TemplateAttrs::requiredU32(root, QStringLiteral("v_dados"));
        tam_bloco = TemplateAttrs::requiredU32(root, QStringLiteral("tam_bloco"));
        // A template without modo_template is treated as "raw".
        modo_template = root.hasAttribute(QStringLiteral("modo_template"))
                            ? root.attribute(QStringLiteral("modo_template"))
                            : QStringLiteral("raw");
    });

    const QDomElement var = root.firstChildElement(QStringLiteral("var"));
    // Only the first direct "var" child of the root becomes the checksum variable; without one,
    // raw encoding later raises UserError.
    if (!var.isNull()) withContext(var, [&] { checksumVar = std::make_unique<Var::VarUnsigned>(var); });
    withContext(root, [&] { TemplateRules::checkHeader(*this); });

    const QDomElement listas = root.firstChildElement(QStringLiteral("listas"));
    for (QDomElement le = listas.firstChildElement(); !le.isNull(); le = le.nextSiblingElement()) {
        std::unique_ptr<Lista::ListaItens> list;
        withContext(le, [&] {
            list = std::make_unique<Lista::ListaItens>(TemplateAttrs::requiredU32(le, QStringLiteral("id")));
        });
        for (QDomElement ie = le.firstChildElement(); !ie.isNull(); ie = ie.nextSiblingElement()) {
            withContext(ie, [&] {
                const uint32_t valor = TemplateAttrs::requiredU32(ie, QStringLiteral("valor"));
                list->Add(TemplateAttrs::required(ie, QStringLiteral("descricao")), valor);
            });
        }
        lists.push_back(std::move(list));
    }

    QSet<QString> tags;
    const QDomElement grupos = root.firstChildElement(QStringLiteral("grupos"));
    for (QDomElement ge = grupos.firstChildElement(); !ge.isNull(); ge = ge.nextSiblingElement()) {
        auto group = std::make_unique<GrupoVars>();
        withContext(ge, [&] { group->descricao = TemplateAttrs::required(ge, QStringLiteral("descricao")); });
        for (QDomElement ve = ge.firstChildElement(); !ve.isNull(); ve = ve.nextSiblingElement()) {
            withContext(ve, [&] {
                std::unique_ptr<Var::Variavel> v = CriaVariavel(BuscaListas(), ve);
                if (!v) return; // a "tipo" this program does not know
                TemplateRules::checkVariable(*this, *v, tags);
                if (setDefaults) v->LoadDefault();
                group->vars.push_back(std::move(v));
            });
        }
        groups.push_back(std::move(group));
    }
}

void Equipamento::SetAddress(int32_t address)
{
    // Only -1 means no address; any other value, negative ones included, counts as an address.
    end = address;
    hasAddress = address != -1;
}

// Linear search; if ids repeat, the first list with that id is returned.
Lista::ListaItens *Equipamento::FindList(uint32_t id) const
{
    for (const auto &list : lists)
        if (list->GetId() == id) return list.get();
    return nullptr;
}

std::unique_ptr<VxBuffer> Equipamento::EncodeData()
{
    if (Danificado()) throw UserError(MsgDanificado);
    if (modo_template == QLatin1String("raw")) {
        if (!checksumVar) throw UserError(QStringLiteral("Modelo sem variável de checksum"));
        // tam_bloco comes from the template, so this cap stops a bad template from allocating a
        // buffer of up to 4 GiB.
        if (tam_bloco > maxRawBlock)
            throw UserError(QStringLiteral("Tamanho do bloco de dados acima do limite: %1").arg(tam_bloco));
        auto buf = std::make_unique<VxBuffer>(tam_bloco);
        for (const auto &g : groups)
            for (const auto &v : g->vars)
                v->SaveToBuffer_RAW(*buf);
        // The checksum field is zeroed and written first so the checksum covers the block with
        // that field at zero, then written again holding the result.
        checksumVar->SetValue(0);
        checksumVar->SaveToBuffer_RAW(*buf);
        checksumVar->SetValue(BlockChecksum(buf->GetData(), buf->GetSize(), 0));
        checksumVar->SaveToBuffer_RAW(*buf);
        return buf;
    }
    if (modo_template == QLatin1String("vxconfigs")) {
        auto buf = std::make_unique<VxBuffer>();
        buf->AddString(markerStart);
        for (const auto &g : groups)
            for (const auto &v : g->vars)
                v->SaveToBuffer(*buf);
        buf->AddString(markerEnd);
        // The CRC starts at 0xFFFF and covers both markers and every entry; tam_bloco is updated
        // to the encoded length, since this layout has no fixed size.
        buf->AddU16LE(BlockChecksum(buf->GetData(), buf->GetSize(), 0xFFFF));
        tam_bloco = buf->GetSize();
        return buf;
    }
    // An unknown mode gives null, which GetDataText turns into empty text and CopyData into
    // failure.
    return nullptr;
}

bool Equipamento::DecodeData(VxBuffer &buffer, QString *rejected)
{
    // Defaults first, so a value the block does not set keeps its default rather than whatever was
    // there before.
    LoadDefaults();
    if (modo_template == QLatin1String("raw")) {
        for (const auto &g : groups)
            for (const auto &v : g->vars)
                v->LoadFromBuffer_RAW(buffer);
        // A successful decode clears the damage mark and the bytes stored with it.
        motivoDanificado.clear();
        dadosGuardados.clear();
        return true;
    }
    if (modo_template == QLatin1String("vxconfigs")) {
        buffer.Rewind();
        const QString *why = nullptr;
        const uint32_t size = buffer.GetSize();
        if (size == 0) {
            why = &MsgBlocoVazio;
        } else if (buffer.ReadString() != markerStart) {
            why = &MsgBlocoMarcador;
        } else {
            // The start marker takes 18 bytes, so the block holds its two checksum bytes.
            const uint16_t stored = buffer.GetU16LE(size - 2);
            // The CRC covers everything but the last two bytes and starts at 0xFFFF as in
            // EncodeData, so a block this program encoded checks against itself.
            if (BlockChecksum(buffer.GetData(), size - 2, 0xFFFF) != stored) why = &MsgBlocoChecksum;
        }
        if (why) {
            LoadDefaults();
            if (rejected) *rejected = *why;
            return false;
        }
        // Every variable looks its entry up: one walk finds them all, and each variable's name
        // is expected in its turn.
        buffer.IndexEntries(nomesEntradas());
        // The index is dropped on every way out of this function, including a variable's load
        // throwing.
        struct Drop {
            VxBuffer &b;
            ~Drop() { b.DropIndex(); }
        } drop{buffer};
        uint32_t slot = 0;
        for (const auto &g : groups)
            for (const auto &v : g->vars) {
                // Slots are numbered in the same group-then-variable order in which nomesEntradas
                // listed the tags.
                buffer.ExpectEntry(slot++);
                v->LoadFromBuffer(buffer);
            }
        motivoDanificado.clear();
        dadosGuardados.clear();
    }
    // An unknown mode loads nothing, leaves defaults and still returns true.
    return true;
}

std::shared_ptr<const VxBuffer::EntryNames> Equipamento::nomesEntradas() const
{
    // Built on first use. Only a look-up aid: a name it lacks is still found by a scan.
    if (!m_nomesEntradas) {
        // One tag per variable in group order, matching the slot numbers DecodeData expects.
        std::vector<QString> tags;
        for (const auto &g : groups)
            for (const auto &v : g->vars)
                tags.push_back(v->GetTag());
        m_nomesEntradas = VxBuffer::PrepareNames(tags);
    }
    return m_nomesEntradas;
}

void Equipamento::MarcarDanificado(const QString &reason, const QString &storedText)
{
    MarcarDanificado(reason, storedText.toUtf8());
}

void Equipamento::MarcarDanificado(const QString &reason, const QByteArray &storedUtf8)
{
    // An empty reason falls back to MsgDanificado; the values go back to their defaults while the
    // stored bytes keep what was read.
    motivoDanificado = reason.isEmpty() ? MsgDanificado : reason;
    dadosGuardados = storedUtf8;
    LoadDefaults();
}

void Equipamento::LoadDefaults()
{
    for (const auto &g : groups)
        for (const auto &v : g->vars)
            v->LoadDefault();
}

// Empty text when the mode is unknown; raises UserError when the device is damaged or raw encoding
// cannot go on.
QString Equipamento::GetDataText()
{
    const std::unique_ptr<VxBuffer> buf = EncodeData();
    return buf ? buf->ToHex() : QString();
}

namespace
{
// Shared by the QString and byte-view entry points; text FromHexStrict refuses leaves defaults and
// reports MsgTextoHexadecimal without reaching DecodeData.
template <class Text> bool decodificarHex(Equipamento &equip, const Text &text, QString *rejected)
{
    VxBuffer buf;
    if (!buf.FromHexStrict(text)) {
        equip.LoadDefaults();
        if (rejected) *rejected = Equipamento::MsgTextoHexadecimal;
        return false;
    }
    return equip.DecodeData(buf, rejected);
}
} // namespace

bool Equipamento::SetDataText(const QString &text, QString *rejected)
{
    return decodificarHex(*this, text, rejected);
}

bool Equipamento::SetDataHex(QByteArrayView text, QString *rejected)
{
    return decodificarHex(*this, text, rejected);
}

// The source is taken non-const because encoding may update its tam_bloco; a different model or
// data version returns false before any encoding.
bool Equipamento::CopyData(Equipamento &source, Equipamento &target)
{
    if (source.id_equip != target.id_equip || source.v_dados != target.v_dados) return false;
    const std::unique_ptr<VxBuffer> buf = source.EncodeData();
    if (!buf) return false;
    return target.DecodeData(*buf);
}

// Eight bytes at a time: the first two are XORed with the CRC's low and high bytes, and each
// byte's table row equals the number of bytes after it in the chunk; the tail is folded one byte
// at a time. i never passes count, so count - i cannot wrap. With start 0, the ASCII "123456789"
// gives 0xBB3D, the CRC-16/ARC check value.
uint16_t Equipamento::BlockChecksum(const uint8_t *bytes, uint32_t count, uint16_t start)
{
    uint16_t crc = start;
    uint32_t i = 0;
    for (; count - i >= 8; i += 8) {
        const uint8_t *p = bytes + i;
        const uint8_t b0 = static_cast<uint8_t>(p[0] ^ (crc & 0xFF));
        const uint8_t b1 = static_cast<uint8_t>(p[1] ^ (crc >> 8));
        crc = static_cast<uint16_t>(crc16[7][b0] ^ crc16[6][b1] ^ crc16[5][p[2]] ^ crc16[4][p[3]] ^
                                    crc16[3][p[4]] ^ crc16[2][p[5]] ^ crc16[1][p[6]] ^ crc16[0][p[7]]);
    }
    for (; i < count; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ crc16[0][(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

// Returns the first match in the first group with that description; a repeated description later
// on cannot be reached here, unlike in linhas, which numbers repeats.
Var::Variavel *Equipamento::findVariable(const QString &groupDescricao, const QString &varDescricao) const
{
    for (const auto &g : groups) {
        if (g->descricao != groupDescricao) continue;
        for (const auto &v : g->vars)
            if (v->GetDescricao() == varDescricao) return v.get();
    }
    return nullptr;
}

bool Equipamento::FindValueText(const QString &groupDescricao, const QString &varDescricao,
                                QString *text) const
{
    const Var::Variavel *v = findVariable(groupDescricao, varDescricao);
    // A value still at its default counts as not found, so callers see only values that differ
    // from the template.
    if (!v || v->IsDefault()) return false;
    if (text) *text = DeviceText::valueText(*v);
    return true;
}

// Only variables flagged incr_on_copy step by n; the rest are left as they are.
void Equipamento::IncrementCopies(uint32_t n)
{
    for (const auto &g : groups)
        for (const auto &v : g->vars)
            if (v->incr_on_copy) v->Increment(n);
}
