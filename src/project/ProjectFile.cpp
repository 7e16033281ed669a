#include "ProjectFile.h"

#include "Projeto.h"
#include "Rede.h"
#include "common/Guard.h"
#include "common/SafeFile.h"
#include "common/XmlAttrScan.h"
#include "common/XmlPrescan.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "devices/TemplateCache.h"
#include "model/VxBuffer.h"

#include <QBuffer>
#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <type_traits>
#include <vector>

namespace ProjectFile
{

const QString MsgArquivoInvalido = QStringLiteral("Arquivo inválido de projeto!");
const QString MsgFalhaCarregar = QStringLiteral("Não foi possível carregar o projeto.");
const QString MsgErroSalvar = QStringLiteral("Erro ao salvar projeto!");
const QString MsgTemplateAusente =
    QStringLiteral("O equipamento '%1', endereço: %2, ID: %3, versão: %4 não possui template e não é "
                   "possível ser carregado.");

namespace
{

const QString AttrConfigs = QStringLiteral("configs");

// The attributes of one element of the project file, as the stream reader gave them, and the
// hex digits of its "configs" when they were taken out of the parse (a view of the file's bytes).
class Elemento
{
public:
    explicit Elemento(const QXmlStreamReader &reader, QByteArrayView hexConfigs = {})
        : m_hexConfigs(hexConfigs)
    {
        const QXmlStreamAttributes attributes = reader.attributes();
        m_atributos.reserve(static_cast<size_t>(attributes.size()));
        for (const QXmlStreamAttribute &a : attributes)
            m_atributos.emplace_back(a.qualifiedName().toString(), a.value().toString());
    }
    bool hasAttribute(const QString &name) const { return find(name) != nullptr; }
    // Empty when absent.
    QString attribute(const QString &name) const
    {
        const QString *value = find(name);
        return value ? *value : QString();
    }
    // Null unless the digits of "configs" were taken out; the attribute() is then empty.
    QByteArrayView hexConfigs() const { return m_hexConfigs; }

private:
    const QString *find(const QString &name) const
    {
        for (const auto &[n, v] : m_atributos)
            if (n == name) return &v;
        return nullptr;
    }
    std::vector<std::pair<QString, QString>> m_atributos;
    QByteArrayView m_hexConfigs;
};

// A value the scan of the bytes took out that the reader did not confirm: the load starts over
// on the whole bytes.
struct Desencontro {
};

[[noreturn]] void falha(const QString &line)
{
    throw ProjectLoadError(ProjectLoadError::Failed, MsgFalhaCarregar + QLatin1Char('\n') + line);
}

QString linhaRede(const QString &nome, const QString &reason)
{
    return QStringLiteral("Rede '%1': %2").arg(nome, reason);
}

QString textoEndereco(const Equipamento &device)
{
    if (!device.hasAddress) return QStringLiteral("nenhum");
    return device.end_string.isEmpty() ? QString::number(device.end) : device.end_string;
}

QString linhaEquip(const QString &nome, const Equipamento &device, const QString &reason)
{
    return QStringLiteral("Equipamento '%1', endereço: %2: %3").arg(nome, textoEndereco(device), reason);
}

QString motivoImpar(qsizetype digits)
{
    return QStringLiteral("'configs' tem um número ímpar de dígitos hexadecimais (%1)").arg(digits);
}

// Why the text is not strictly pairs of hexadecimal digits; empty when it is.
QString motivoHex(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return QStringLiteral("o caractere '%1' na posição %2 de 'configs' não é hexadecimal")
                .arg(QString(text[i]), QString::number(i + 1));
    }
    if (text.size() % 2 != 0) return motivoImpar(text.size());
    return {};
}

// Reads the attributes a device cannot do without; the reason when one is absent or not a number.
template <class Int>
bool lerInteiro(const Elemento &element, const QString &name, Int *value, QString *reason)
{
    if (!element.hasAttribute(name)) {
        *reason = QStringLiteral("o atributo '%1' não existe").arg(name);
        return false;
    }
    const QString text = element.attribute(name);
    bool ok = false;
    if constexpr (std::is_signed_v<Int>)
        *value = text.toInt(&ok, 10);
    else
        *value = text.toUInt(&ok, 10);
    if (!ok) *reason = QStringLiteral("o atributo '%1' não é um número válido: '%2'").arg(name, text);
    return ok;
}

std::unique_ptr<Equipamento> carregarEquip(const Elemento &element)
{
    auto device = std::make_unique<Equipamento>();
    QString nome = element.attribute(QStringLiteral("nome"));
    device->end_string = element.attribute(QStringLiteral("end_string"));
    int32_t end = -1;
    QString reason;
    // The address first, so that a later reason can name it.
    if (!lerInteiro(element, QStringLiteral("end"), &end, &reason)) falha(linhaEquip(nome, *device, reason));
    device->SetAddress(end);
    device->local = element.attribute(QStringLiteral("local"));
    if (!lerInteiro(element, QStringLiteral("id"), &device->id_equip, &reason) ||
        !lerInteiro(element, QStringLiteral("v_dados"), &device->v_dados, &reason))
        falha(linhaEquip(nome, *device, reason));

    ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance();
    if (!catalogo)
        falha(linhaEquip(nome, *device, QStringLiteral("o catálogo de templates não existe mais")));
    const auto modelo = catalogo->Find(device->id_equip, device->v_dados);
    if (!modelo)
        throw ProjectLoadError(ProjectLoadError::MissingTemplate,
                               MsgTemplateAusente.arg(nome, device->end_string,
                                                      QString::number(device->id_equip),
                                                      QString::number(device->v_dados)));
    if (!modelo->nome_equip.isEmpty()) nome = modelo->nome_equip;
    if (!device->LoadTemplate(modelo->arquivo, false)) falha(linhaEquip(nome, *device, device->LoadError()));

    // A block cut short or replaced by defaults would be written back by the next save.
    if (!element.hasAttribute(AttrConfigs))
        falha(linhaEquip(nome, *device, QStringLiteral("o atributo 'configs' não existe")));
    // A block that cannot be taken leaves the device damaged, not the project closed: it holds
    // its defaults and keeps the stored text, which the next save writes back unchanged.
    bool accepted = false;
    auto decodificar = [&](auto &&set) {
        try {
            accepted = set();
        } catch (const UserError &e) {
            reason = e.message();
        } catch (const std::exception &e) {
            reason = QString::fromUtf8(e.what());
        }
    };
    if (const QByteArrayView hex = element.hexConfigs(); !hex.isNull()) {
        // Hex digits alone, straight from the file's bytes.
        if (hex.size() % 2 != 0)
            reason = motivoImpar(hex.size());
        else
            decodificar([&] { return device->SetDataHex(hex, &reason); });
        if (!accepted) device->MarcarDanificado(reason, hex.toByteArray());
    } else {
        const QString configs = element.attribute(AttrConfigs);
        reason = motivoHex(configs);
        if (reason.isEmpty()) decodificar([&] { return device->SetDataText(configs, &reason); });
        if (!accepted) device->MarcarDanificado(reason, configs);
    }
    device->modified = false;
    return device;
}

Rede &carregarRede(const Elemento &element, const InterfaceFactory &factory, Projeto &projeto)
{
    auto nova = std::make_unique<Rede>();
    nova->desc = element.attribute(QStringLiteral("desc"));
    nova->nome = element.attribute(QStringLiteral("nome"));
    if (!element.hasAttribute(QStringLiteral("dll")))
        falha(linhaRede(nova->nome, QStringLiteral("o atributo 'dll' não existe")));
    nova->dll = element.attribute(QStringLiteral("dll"));
    if (factory) {
        QString error;
        try {
            nova->comm = factory(nova->dll);
        } catch (const UserError &e) {
            error = e.message();
        }
        if (!nova->comm)
            falha(linhaRede(nova->nome, error.isEmpty() ? QStringLiteral("nenhum plug-in de interface '%1' "
                                                                         "está carregado")
                                                              .arg(nova->dll)
                                                        : error));
    }
    const QByteArrayView hex = element.hexConfigs();
    nova->configs.FromHex(hex.isNull() ? element.attribute(AttrConfigs) : QString::fromLatin1(hex));
    if (nova->comm) nova->comm->setConfigs(nova->configs);

    return projeto.Add(std::move(nova));
}

// The networks and devices of a project file that passed its pre-scan, streamed: the first
// "redes" under the root, each element in it a network, the first "equips" in a network, each
// element in it a device. Other elements, text and comments are passed over. With `extraction`,
// `bytes` is its skeleton and the hex digits it took out come from `original`; each is used only
// once the reader confirms it, else Desencontro is thrown.
void carregarProjeto(const QByteArray &bytes, const QString &path, const InterfaceFactory &factory,
                     Projeto &projeto, const XmlAttrScan::HexExtraction *extraction = nullptr,
                     const QByteArray &original = {})
{
    // Through a device the reader decodes a piece at a time instead of the whole text at once.
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    bool inRedes = false, redesSeen = false, inEquips = false, equipsSeen = false;
    Rede *rede = nullptr;
    qsizetype tag = -1;
    size_t next = 0;
    // The digits taken out of this start tag's "configs", once the reader agrees they were there.
    auto confirmados = [&]() -> QByteArrayView {
        ++tag;
        if (!extraction || next >= extraction->values.size() || extraction->values[next].tag != tag)
            return {};
        const XmlAttrScan::HexValue &v = extraction->values[next++];
        const QByteArrayView name(original.constData() + v.nameBegin, v.nameEnd - v.nameBegin);
        const QXmlStreamAttributes attributes = reader.attributes();
        if ((next < extraction->values.size() && extraction->values[next].tag == tag) ||
            reader.qualifiedName() != QString::fromUtf8(name.data(), name.size()) ||
            !attributes.hasAttribute(AttrConfigs) || !attributes.value(AttrConfigs).isEmpty())
            throw Desencontro();
        return QByteArrayView(original.constData() + v.begin, v.end - v.begin);
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QByteArrayView hex = confirmados();
            if (depth == 2 && !redesSeen && reader.name() == QLatin1String("redes")) {
                inRedes = redesSeen = true;
            } else if (inRedes && depth == 3) {
                rede = &carregarRede(Elemento(reader, hex), factory, projeto);
                equipsSeen = false;
            } else if (rede && depth == 4 && !equipsSeen && reader.name() == QLatin1String("equips")) {
                inEquips = equipsSeen = true;
            } else if (inEquips && depth == 5) {
                rede->equips.Add(carregarEquip(Elemento(reader, hex)));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (inEquips && depth == 4) inEquips = false;
            if (inRedes && depth == 3) rede = nullptr;
            if (inRedes && depth == 2) inRedes = false;
            --depth;
            break;
        default:
            break;
        }
    }
    if (extraction && (reader.hasError() || next != extraction->values.size())) throw Desencontro();
    if (reader.hasError())
        throw ProjectLoadError(ProjectLoadError::InvalidFile, MsgArquivoInvalido,
                               QStringLiteral("Arquivo '%1' (linha %2, coluna %3): XML mal formado")
                                   .arg(QDir::toNativeSeparators(path), QString::number(reader.lineNumber()),
                                        QString::number(reader.columnNumber())));
}

// Where a block's hex digits lie in the bytes being written: [begin, end).
struct Trecho {
    qsizetype begin;
    qsizetype end;
};
using Trechos = std::vector<Trecho>;

bool xmlAllowed(char16_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
}

// Characters XML 1.0 does not allow (controls, lone surrogates, U+FFFE/U+FFFF) become U+FFFD,
// so the file can always be read back. Text that needs no change is shared, not copied.
QString textoXml(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && xmlAllowed(p[first]) && !QChar::isSurrogate(p[first]))
        ++first;
    if (first == n) return text;
    QString out;
    out.reserve(n);
    out.append(text.constData(), first);
    for (qsizetype i = first; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        out += xmlAllowed(c.unicode()) && !c.isSurrogate() ? c : QChar(QChar::ReplacementCharacter);
    }
    return out;
}

// Text the stream writer would put in an attribute as it is: printable ASCII but the markup
// characters, and the letters beyond Latin-1's controls.
bool simples(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F) {
            if (u == '<' || u == '>' || u == '&' || u == '"') return false;
        } else if (u < 0xA0 || (u >= 0xD800 && u < 0xE000) || u > 0xFFFD) {
            return false;
        }
    }
    return true;
}

// Appends ` name="value"` with the value escaped as QXmlStreamWriter escapes it.
void atributo(QByteArray &out, const char *name, const QString &value)
{
    const QString text = textoXml(value);
    out += ' ';
    out += name;
    out += "=\"";
    if (simples(text)) {
        out += text.toUtf8();
    } else {
        // Rare: let the stream writer escape it.
        QString element;
        QXmlStreamWriter w(&element);
        w.writeStartElement(QStringLiteral("a"));
        w.writeAttribute(QStringLiteral("v"), text);
        w.writeEndElement();
        const qsizetype begin = element.indexOf(QLatin1Char('"')) + 1;
        out += QStringView(element).mid(begin, element.lastIndexOf(QLatin1Char('"')) - begin).toUtf8();
    }
    out += '"';
}

// Appends ` name="HEX"` for a block and notes where its hex digits lie.
void atributoHex(QByteArray &out, const char *name, const VxBuffer *block, Trechos *hex)
{
    out += ' ';
    out += name;
    out += "=\"";
    const qsizetype begin = out.size();
    if (block) block->AppendHex(out);
    if (hex && out.size() > begin) hex->push_back({begin, out.size()});
    out += '"';
}

// Appends ` name="text"` for the stored text of a damaged device: hex digits alone (the usual
// case, and possibly most of the file) go in as they are and are noted like a block's.
void atributoGuardado(QByteArray &out, const char *name, const QByteArray &utf8, Trechos *hex)
{
    const bool digits = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
    if (!digits) {
        atributo(out, name, QString::fromUtf8(utf8));
        return;
    }
    out += ' ';
    out += name;
    out += "=\"";
    const qsizetype begin = out.size();
    out += utf8;
    if (hex && out.size() > begin) hex->push_back({begin, out.size()});
    out += '"';
}

// Reads the bytes back as a load would (the same checks, streamed: no document is built) and
// checks that every network and device is there. The blocks' hex digits (`hex`, in order) are
// left out of the parse: an attribute value of hex digits alone can change neither the markup
// nor the count of attributes, and tokenizing them is most of a parse's cost.
void conferir(const QByteArray &bytes, const Projeto &projeto, const Trechos &hex)
{
    if (bytes.size() > XmlPrescan::ProjectMaxBytes)
        throw UserError(QStringLiteral("O projeto ultrapassa o tamanho máximo de %1 bytes.")
                            .arg(XmlPrescan::ProjectMaxBytes));
    const UserError unreadable(QStringLiteral("O arquivo gerado não pôde ser lido de volta."));
    QByteArray skeleton;
    skeleton.reserve(bytes.size() / 8);
    qsizetype from = 0;
    for (const Trecho &t : hex) {
        if (t.begin < from || t.end >= bytes.size()) throw unreadable;
        // Each lies between the quotes of its attribute; AppendHex writes nothing but hex digits.
        if (t.begin < 1 || bytes[t.begin - 1] != '"' || bytes[t.end] != '"') throw unreadable;
        skeleton.append(bytes.constData() + from, t.begin - from);
        from = t.end;
    }
    skeleton.append(bytes.constData() + from, bytes.size() - from);
    if (XmlAttrScan::firstCrowded(skeleton, XmlPrescan::MaxAttributes) >= 0) throw unreadable;
    QXmlStreamReader reader(skeleton);
    // Depth 1 is the root, 2 its "redes", 3 a network, 4 its "equips", 5 a device.
    int depth = 0;
    bool hasRoot = false, inRedes = false, redesSeen = false, inEquips = false, equipsSeen = false;
    int r = 0;
    uint32_t n = 0;
    bool same = true;
    auto closeRede = [&] {
        const Rede *original = projeto.At(r++);
        same = same && original && n == original->equips.Count();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw unreadable;
        case QXmlStreamReader::StartElement:
            hasRoot = true;
            if (++depth > XmlPrescan::MaxDepth) throw unreadable;
            if (depth == 2 && !redesSeen && reader.name() == QLatin1String("redes")) {
                inRedes = redesSeen = true;
            } else if (inRedes && depth == 3) {
                n = 0;
                equipsSeen = false;
            } else if (inRedes && depth == 4 && !equipsSeen && reader.name() == QLatin1String("equips")) {
                inEquips = equipsSeen = true;
            } else if (inEquips && depth == 5) {
                ++n;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (inEquips && depth == 4) inEquips = false;
            if (inRedes && depth == 3) closeRede();
            if (inRedes && depth == 2) inRedes = false;
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !hasRoot) throw unreadable;
    if (!same || r != projeto.Count())
        throw UserError(QStringLiteral("O arquivo gerado não confere com o projeto."));
}

} // namespace

namespace
{
std::unique_ptr<Projeto> load(const QString &path, const InterfaceFactory &factory, bool takeHex)
{
    // Read whole, then checked and streamed: no document is built. The blocks' hex digits are
    // taken out of what the reader parses and decoded from the file's bytes, so a large file
    // costs its bytes, its blocks and the reader's largest other token.
    QByteArray bytes;
    QString error;
    const QString shown = QDir::toNativeSeparators(path);
    if (!XmlPrescan::readBytes(path, XmlPrescan::ProjectMaxBytes, &bytes, &error))
        throw ProjectLoadError(ProjectLoadError::InvalidFile, MsgArquivoInvalido, error);
    XmlAttrScan::HexExtraction extraction;
    if (takeHex) extraction = XmlAttrScan::extractHex(bytes, "configs");
    const bool extracted = !extraction.values.empty();
    // Taking out digits between an attribute's quotes changes neither the markup nor its depth
    // or attributes: once the reader has confirmed every value taken out (below), the skeleton
    // passes the checks exactly when the file does. A refusal is told from the whole bytes, so
    // that its line and column are the file's.
    if (!XmlPrescan::check(extracted ? extraction.skeleton : bytes, shown, &error)) {
        if (!extracted || !XmlPrescan::check(bytes, shown, &error))
            throw ProjectLoadError(ProjectLoadError::InvalidFile, MsgArquivoInvalido, error);
        extraction = {};
    }

    // Devices of one model share one parse of its template.
    const TemplateCache::Scope templates;
    auto carregar = [&](const XmlAttrScan::HexExtraction *taken) {
        auto projeto = std::make_unique<Projeto>();
        try {
            if (taken)
                carregarProjeto(taken->skeleton, path, factory, *projeto, taken, bytes);
            else
                carregarProjeto(bytes, path, factory, *projeto);
        } catch (const ProjectLoadError &) {
            throw;
        } catch (const std::exception &) {
            // Whatever else goes wrong is still a failed load, never a half-built project.
            falha(Guard::currentExceptionText());
        }
        return projeto;
    };
    if (!extraction.values.empty()) {
        try {
            return carregar(&extraction);
        } catch (const Desencontro &) {
            // The scan of the bytes and the reader disagree: the whole bytes, as they are.
        }
        extraction = {};
        if (!XmlPrescan::check(bytes, shown, &error))
            throw ProjectLoadError(ProjectLoadError::InvalidFile, MsgArquivoInvalido, error);
    }
    return carregar(nullptr);
}
} // namespace

std::unique_ptr<Projeto> Load(const QString &path, const InterfaceFactory &factory)
{
    return load(path, factory, true);
}

std::unique_ptr<Projeto> LoadWhole(const QString &path, const InterfaceFactory &factory)
{
    return load(path, factory, false);
}

QString AvisoDanificados(const Projeto &projeto)
{
    QStringList linhas;
    for (int r = 0; r < projeto.Count(); ++r) {
        const Rede &rede = *projeto.At(r);
        for (uint32_t i = 0; i < rede.equips.Count(); ++i) {
            const Equipamento &device = *rede.equips.At(i);
            if (device.Danificado())
                linhas << QStringLiteral("Rede '%1': ").arg(rede.nome) +
                              linhaEquip(device.nome_equip, device, device.MotivoDanificado());
        }
    }
    if (linhas.isEmpty()) return {};
    return QStringLiteral(
               "Os dados guardados destes equipamentos estão danificados. Eles foram abertos com os "
               "valores padrão do modelo e só poderão ser escritos depois de lidos do equipamento:\n") +
           linhas.join(QLatin1Char('\n'));
}

namespace
{
QByteArray toBytes(const Projeto &projeto, Trechos *hex)
{
    // The bytes QXmlStreamWriter writes (no formatting), built directly: most of a project is
    // its blocks' hex text, which needs no escaping.
    QByteArray out;
    out.reserve(64 * 1024);
    out += "<?xml version=\"1.0\"?>\n<projeto>";
    if (projeto.Count() == 0) {
        out += "<redes/></projeto>\n";
        return out;
    }
    out += "<redes>";
    for (int r = 0; r < projeto.Count(); ++r) {
        const Rede &rede = *projeto.At(r);
        out += "<rede";
        atributo(out, "desc", rede.desc);
        atributo(out, "nome", rede.nome);
        atributo(out, "dll", rede.dll);
        atributo(out, "configs", rede.configs.ToHex());
        if (rede.equips.Count() == 0) {
            out += "/>";
            continue;
        }
        out += "><equips>";
        for (uint32_t i = 0; i < rede.equips.Count(); ++i) {
            Equipamento &device = *rede.equips.At(i);
            // tam_bloco as the device holds it before the block is encoded.
            const uint32_t tamBloco = device.tam_bloco;
            std::unique_ptr<VxBuffer> block;
            try {
                if (!device.Danificado()) block = device.EncodeData();
            } catch (const UserError &e) {
                throw UserError(linhaEquip(device.nome_equip, device, e.message()));
            }
            out += "<equip";
            atributo(out, "nome", device.nome_equip);
            atributo(out, "end_string", device.end_string);
            atributo(out, "end", QString::number(device.end));
            atributo(out, "local", device.local);
            atributo(out, "id", QString::number(device.id_equip));
            atributo(out, "v_dados", QString::number(device.v_dados));
            atributo(out, "tam_bloco", QString::number(tamBloco));
            if (device.Danificado())
                atributoGuardado(out, "configs", device.DadosGuardadosUtf8(), hex);
            else
                atributoHex(out, "configs", block.get(), hex);
            out += "/>";
        }
        out += "</equips></rede>";
    }
    out += "</redes></projeto>\n";
    return out;
}
} // namespace

QByteArray ToBytes(const Projeto &projeto)
{
    return toBytes(projeto, nullptr);
}

void Save(const QString &path, const Projeto &projeto)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto erro = [](const QString &reason) { return UserError(MsgErroSalvar + QLatin1Char('\n') + reason); };
    QByteArray bytes;
    try {
        Trechos hex;
        bytes = toBytes(projeto, &hex);
        conferir(bytes, projeto, hex);
    } catch (const UserError &e) {
        throw erro(e.message());
    }

    if (!SafeFile::write(path, bytes))
        throw erro(QStringLiteral("Não foi possível gravar o arquivo '%1'.").arg(shown));
}

} // namespace ProjectFile
