/*
 * Validates a template at load. checkHeader covers the mode, the block size and the checksum
 * variable, and checkVariable covers each top-level variable. Both rely on layoutOf, which gives a
 * variable's bytes in a raw block and its entry length. In raw mode, variables must fit inside
 * tam_bloco and records are refused. In vxconfigs mode, record members must fit their record, and
 * each entry needs a unique valid tag and a length within the limit. hasOverlap runs separately
 * and only reports shared byte ranges, using the same widths.
 */
#include "TemplateRules.h"

#include "Equipamento.h"
#include "common/UserError.h"
#include "model/VarBacnetObject.h"
#include "model/VarBitString.h"
#include "model/VarDateTime.h"
#include "model/VarIP.h"
#include "model/VarLista.h"
#include "model/VarNumeric.h"
#include "model/VarProgHoraria.h"
#include "model/VarStruct.h"
#include "model/VarText.h"
#include "model/Variavel.h"

#include <algorithm>
#include <vector>

namespace TemplateRules
{

namespace
{
// This is 16 MiB, the largest tam_bloco accepted in raw mode.
constexpr uint32_t maxRawBlock = 16u * 1024u * 1024u;
constexpr uint64_t maxEntryLength = 65535;
constexpr int maxTagLength = 33;

// What a variable occupies: bytes from its offset in a raw block (or record), and the
// greatest value length of its vxconfigs entry.
struct Layout {
    uint64_t rawWidth = 0;
    uint64_t entryLength = 0;
    // False for separators, so checkVariable gives them no tag and no entry-length check.
    bool writesEntry = true;
};

QString nomeVar(const Var::Variavel &v)
{
    return QStringLiteral("variável '%1'").arg(v.GetDescricao());
}

void checkStorageSize(const Var::Variavel &v, uint32_t size)
{
    // Integer-like variables must be 1, 2 or 4 bytes wide. Any other value, including 0, is
    // refused.
    if (size != 1 && size != 2 && size != 4)
        throw UserError(QStringLiteral("%1: storage_size deve ser 1, 2 ou 4 (é %2)")
                            .arg(nomeVar(v), QString::number(size)));
}

Layout layoutOf(const Var::Variavel &v)
{
    using namespace Var;
    switch (v.GetTipo()) {
    case TipoSeparador:
        return {0, 0, false};
    case TipoFloat:
    case TipoIP:
    case TipoBacnetObject:
        return {4, 4, true};
    default:
        break;
    }
    if (const auto *u = dynamic_cast<const VarUnsigned *>(&v)) {
        checkStorageSize(v, u->storage_size);
        return {u->storage_size, u->storage_size, true};
    }
    if (const auto *s = dynamic_cast<const VarSigned *>(&v)) {
        checkStorageSize(v, s->storage_size);
        return {s->storage_size, s->storage_size, true};
    }
    if (const auto *p = dynamic_cast<const VarSenha *>(&v)) {
        checkStorageSize(v, p->storage_size);
        return {p->storage_size, p->storage_size, true};
    }
    if (const auto *l = dynamic_cast<const VarLista *>(&v)) {
        checkStorageSize(v, l->storage_size);
        return {l->storage_size, l->storage_size, true};
    }
    if (const auto *b = dynamic_cast<const VarBitString *>(&v)) {
        checkStorageSize(v, b->storage_size);
        if (b->num_bits == 0 || b->num_bits > 32)
            throw UserError(QStringLiteral("%1: num_bits deve estar entre 1 e 32").arg(nomeVar(v)));
        return {b->storage_size, b->storage_size, true};
    }
    if (const auto *s = dynamic_cast<const VarString *>(&v)) {
        const uint64_t n = uint64_t(s->max_size) + 1; // the text and its zero byte
        return {n, n, true};
    }
    if (const auto *d = dynamic_cast<const VarDate *>(&v)) return {d->ano ? 4u : 2u, d->ano ? 4u : 2u, true};
    if (const auto *t = dynamic_cast<const VarTime *>(&v))
        return {t->segundos ? 3u : 2u, t->segundos ? 3u : 2u, true};
    if (const auto *p = dynamic_cast<const VarProgHoraria *>(&v)) {
        if (p->ph_periodo_size < 5)
            throw UserError(QStringLiteral("%1: ph_periodo_size deve ser no mínimo 5").arg(nomeVar(v)));
        // Example: 3 periods of 8 bytes occupy (3-1)*8+5 = 21 bytes in a raw block but 24 in an
        // entry. With no periods, the variable occupies nothing.
        const uint64_t n = p->num_periodos;
        // The last period's padding is never written in a raw block.
        return {n ? (n - 1) * p->ph_periodo_size + 5 : 0, n * p->ph_periodo_size, true};
    }
    // A record nested in another occupies its size at its offset in the outer record.
    if (const auto *s = dynamic_cast<const VarStruct *>(&v)) return {s->size, s->size, true};
    // Any other type occupies no raw bytes, so checkRawFit and hasOverlap ignore it, but it still
    // writes an entry of length 0.
    return {0, 0, true};
}

void checkTag(const Var::Variavel &v, QSet<QString> &tags)
{
    const QString &tag = v.GetTag();
    // A tag must be non-empty, at most 33 characters long, with every character between U+0001 and
    // U+00FF, not one of the two reserved markers, and not used by an earlier variable. The set
    // fills as variables pass, so of two equal tags the second is the one reported.
    if (tag.isEmpty()) throw UserError(QStringLiteral("%1 sem tag").arg(nomeVar(v)));
    if (tag.size() > maxTagLength)
        throw UserError(QStringLiteral("%1: tag '%2' com mais de %3 caracteres")
                            .arg(nomeVar(v), tag, QString::number(maxTagLength)));
    for (QChar c : tag)
        if (c.unicode() == 0 || c.unicode() > 0xFF)
            throw UserError(QStringLiteral("%1: tag '%2' com caractere não permitido").arg(nomeVar(v), tag));
    if (tag == QLatin1String("__VXCONFIGS_START") || tag == QLatin1String("__VXCONFIGS_END"))
        throw UserError(QStringLiteral("%1: tag '%2' é reservada").arg(nomeVar(v), tag));
    if (tags.contains(tag)) throw UserError(QStringLiteral("%1: tag '%2' repetida").arg(nomeVar(v), tag));
    tags.insert(tag);
}

void checkRawFit(const Var::Variavel &v, const Layout &l, uint64_t limit, const QString &what)
{
    if (l.rawWidth == 0) return;
    // Example: offset 10 and width 4 end at 14. With a limit of 12, the message reports bytes 10
    // to 13.
    const uint64_t end = uint64_t(v.offset) + l.rawWidth;
    if (end > limit)
        throw UserError(QStringLiteral("%1 ocupa os bytes %2 a %3, além %4 (%5 bytes)")
                            .arg(nomeVar(v), QString::number(v.offset), QString::number(end - 1), what,
                                 QString::number(limit)));
}
// The members of a record are laid out like a small raw block of `size` bytes.
void checkMembers(const Var::VarStruct &record)
{
    // Recurses into nested records, checking each against its own size. The nested record itself
    // is first checked as a member, using its size as its width in the parent.
    for (uint32_t i = 0; i < record.Count(); ++i) {
        const Var::Variavel &m = record.At(i);
        checkRawFit(m, layoutOf(m), record.size,
                    QStringLiteral("do registro '%1'").arg(record.GetDescricao()));
        if (const auto *inner = dynamic_cast<const Var::VarStruct *>(&m)) checkMembers(*inner);
    }
}
} // namespace

void checkHeader(const Equipamento &device)
{
    const QString &modo = device.modo_template;
    const bool raw = modo == QLatin1String("raw");
    // Only 'raw' and 'vxconfigs' are accepted. vxconfigs has no block or checksum, so nothing more
    // is checked for it.
    if (!raw && modo != QLatin1String("vxconfigs"))
        throw UserError(
            QStringLiteral("modo_template '%1' desconhecido (use 'raw' ou 'vxconfigs')").arg(modo));
    if (!raw) return;
    if (device.tam_bloco > maxRawBlock)
        throw UserError(QStringLiteral("tam_bloco %1 acima do limite de %2 bytes")
                            .arg(QString::number(device.tam_bloco), QString::number(maxRawBlock)));
    const Var::VarUnsigned *c = device.checksumVar.get();
    if (!c) throw UserError(QStringLiteral("modelo 'raw' sem o elemento <var> do checksum"));
    // The checksum must be 2 or 4 bytes, its limits must admit every value from 0 to 65535, and it
    // must fit in the block like any raw variable. It gets no entry.
    if (c->storage_size != 2 && c->storage_size != 4)
        throw UserError(QStringLiteral("checksum: storage_size deve ser 2 ou 4 (é %1)").arg(c->storage_size));
    if (c->min != 0 || c->max < 65535)
        throw UserError(QStringLiteral("checksum: os limites devem admitir de 0 a 65535 (min %1, max %2)")
                            .arg(QString::number(c->min), QString::number(c->max)));
    checkRawFit(*c, {c->storage_size, 0, false}, device.tam_bloco, QStringLiteral("do tamanho do bloco"));
}

void checkVariable(const Equipamento &device, const Var::Variavel &var, QSet<QString> &tags)
{
    // The layout is computed first, so storage_size, num_bits and ph_periodo_size errors are
    // raised in both modes.
    const Layout l = layoutOf(var);
    const auto *record = dynamic_cast<const Var::VarStruct *>(&var);
    if (device.modo_template == QLatin1String("raw")) {
        // A raw block has no place for a record: its values would never be stored.
        if (record)
            throw UserError(QStringLiteral("%1: struct só é aceita no modo 'vxconfigs'").arg(nomeVar(var)));
        // In raw mode, no tag or entry length is checked, only the fit in the block.
        checkRawFit(var, l, device.tam_bloco, QStringLiteral("do tamanho do bloco"));
        return;
    }
    // In vxconfigs mode, offsets are checked only inside records; top-level offsets are not
    // compared with any size.
    if (record) checkMembers(*record);
    if (!l.writesEntry) return;
    checkTag(var, tags);
    if (l.entryLength > maxEntryLength)
        throw UserError(
            QStringLiteral("%1: valor de %2 bytes, acima do limite de %3 de uma entrada")
                .arg(nomeVar(var), QString::number(l.entryLength), QString::number(maxEntryLength)));
}

namespace
{
struct Span {
    uint64_t begin;
    uint64_t end;
};

bool anyShared(std::vector<Span> spans)
{
    // Once sorted by start, any overlap shows between neighbours: if span k overlaps a later one,
    // every span between them starts inside span k. Touching spans such as [0,4) and [4,6) share
    // no byte.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.begin < b.begin; });
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end) return true;
    return false;
}

void addSpan(std::vector<Span> &spans, const Var::Variavel &v)
{
    const uint64_t width = layoutOf(v).rawWidth;
    // Spans are half-open: offset 4 with width 2 covers bytes 4 and 5.
    if (width > 0) spans.push_back({v.offset, uint64_t(v.offset) + width});
}

bool recordOverlaps(const Var::VarStruct &record)
{
    std::vector<Span> spans;
    for (uint32_t i = 0; i < record.Count(); ++i) {
        const Var::Variavel &m = record.At(i);
        addSpan(spans, m);
        // A nested record is compared with its siblings by its own width, then its members are
        // compared among themselves. The first overlap found at any depth ends the search.
        if (const auto *inner = dynamic_cast<const Var::VarStruct *>(&m); inner && recordOverlaps(*inner))
            return true;
    }
    return anyShared(std::move(spans));
}
} // namespace

bool hasOverlap(const Equipamento &device)
{
    const bool raw = device.modo_template == QLatin1String("raw");
    std::vector<Span> spans;
    // The checksum counts only in raw mode, where it shares the block with the variables.
    if (raw && device.checksumVar) {
        const Var::VarUnsigned &c = *device.checksumVar;
        spans.push_back({c.offset, uint64_t(c.offset) + c.storage_size});
    }
    for (const auto &g : device.groups)
        for (const auto &v : g->vars) {
            // Records are searched in either mode, while top-level variables are compared only in
            // raw mode.
            if (const auto *record = dynamic_cast<const Var::VarStruct *>(v.get());
                record && recordOverlaps(*record))
                return true;
            if (raw) addSpan(spans, *v);
        }
    return anyShared(std::move(spans));
}

} // namespace TemplateRules
