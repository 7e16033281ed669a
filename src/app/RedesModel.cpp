/*
 * Presents the project as a two-level tree of networks and their devices over three columns. A
 * top-level index is created with a null internal pointer, and a device index with its network's
 * pointer. parent recovers the network's row by searching the project for that pointer, and
 * equipDe looks the device up by row. data turns networks and devices into captions, images,
 * tooltips and the custom connection and level roles. The add and remove methods wrap project
 * changes in the model's insert and remove notifications. A dragged device travels as a small
 * record that decodificar accepts only from this same model object.
 */
#include "RedesModel.h"

#include "Icones.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "project/Projeto.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>

const QString RedesModel::MimeEquip = QStringLiteral("application/x-tavix-equip");

namespace
{
// A network shows its state image before its node image.
QPixmap imagemRede(bool conectado)
{
    // Both combined images are built once, on first use, and reused. Each is 34 pixels wide: the
    // 16-pixel state light at x 0 and the network image at x 18, with a 2-pixel gap between them.
    static const QPixmap imagens[2] = {
        [] {
            QPixmap pm(34, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.drawPixmap(0, 0, Icones::ilRedes2(Icones::NaoConectado));
            p.drawPixmap(18, 0, Icones::ilRedes(Icones::Rede));
            return pm;
        }(),
        [] {
            QPixmap pm(34, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.drawPixmap(0, 0, Icones::ilRedes2(Icones::Conectado));
            p.drawPixmap(18, 0, Icones::ilRedes(Icones::Rede));
            return pm;
        }(),
    };
    return imagens[conectado ? 1 : 0];
}

bool conectada(Rede *rede)
{
    // A network counts as connected only when it exists, has a communication object and that
    // object reports a connection.
    return rede && rede->comm && rede->comm->isConnected();
}
} // namespace

RedesModel::RedesModel(QObject *parent) : QAbstractItemModel(parent) {}

RedesModel::~RedesModel() = default;

void RedesModel::setProjeto(Projeto *projeto)
{
    beginResetModel();
    m_projeto = projeto;
    endResetModel();
}

int RedesModel::linhaDaRede(const Rede *rede) const
{
    // Searches linearly by pointer; returns -1 for no project, a null network or a network not in
    // the project.
    if (!m_projeto || !rede) return -1;
    for (int i = 0; i < m_projeto->Count(); ++i)
        if (m_projeto->At(i) == rede) return i;
    return -1;
}

QModelIndex RedesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_projeto || row < 0 || column < 0 || column >= Colunas) return {};
    if (!parent.isValid())
        return row < m_projeto->Count() ? createIndex(row, column, nullptr) : QModelIndex();
    // Only a network parent has children; a device index yields no child rows.
    if (!ehRede(parent)) return {};
    Rede *rede = m_projeto->At(parent.row());
    if (!rede || row >= int(rede->equips.Count())) return {};
    // The device's index stores its network's pointer, not the device, so equipDe looks the device
    // up by row each time.
    return createIndex(row, column, rede);
}

QModelIndex RedesModel::parent(const QModelIndex &child) const
{
    if (!ehEquip(child)) return {};
    const int linha = linhaDaRede(static_cast<const Rede *>(child.internalPointer()));
    // A device whose network is no longer in the project gets an invalid parent.
    return linha < 0 ? QModelIndex() : createIndex(linha, 0, nullptr);
}

int RedesModel::rowCount(const QModelIndex &parent) const
{
    if (!m_projeto) return 0;
    if (!parent.isValid()) return m_projeto->Count();
    // Only column 0 of a network has rows beneath it.
    if (parent.column() != 0 || !ehRede(parent)) return 0;
    Rede *rede = m_projeto->At(parent.row());
    return rede ? int(rede->equips.Count()) : 0;
}

int RedesModel::columnCount(const QModelIndex &) const
{
    return Colunas;
}

Rede *RedesModel::GetRede(const QModelIndex &index) const
{
    return ehRede(index) && m_projeto ? m_projeto->At(index.row()) : nullptr;
}

Rede *RedesModel::redeDe(const QModelIndex &index) const
{
    // For a device, the network is its index's pointer; for a network, it is the project entry at
    // that row.
    if (ehEquip(index)) return static_cast<Rede *>(index.internalPointer());
    return GetRede(index);
}

Equipamento *RedesModel::equipDe(const QModelIndex &index) const
{
    if (!ehEquip(index)) return nullptr;
    const Rede *rede = static_cast<const Rede *>(index.internalPointer());
    // A row past the network's current device count gives null rather than reading outside the
    // list.
    if (index.row() >= int(rede->equips.Count())) return nullptr;
    return rede->equips.At(uint32_t(index.row()));
}

QModelIndex RedesModel::indexDaRede(const Rede *rede, int column) const
{
    const int linha = linhaDaRede(rede);
    return linha < 0 ? QModelIndex() : index(linha, column);
}

QModelIndex RedesModel::indexDoEquip(const Rede *rede, int posicao, int column) const
{
    return index(posicao, column, indexDaRede(rede));
}

namespace
{
QString dicaDoEquip(const Equipamento &equip)
{
    const QString versao = QString::number(equip.v_dados);
    const ListaTemplatesGlobal *catalogo =
        ListaTemplatesGlobal::IsDestroyed() ? nullptr : ListaTemplatesGlobal::Instance();
    // If a template with the same id and data version exists, the tooltip adds its firmware;
    // otherwise it gives only the name and data version, such as the name followed by "Versão de
    // dados 3".
    if (const auto modelo = catalogo ? catalogo->Find(equip.id_equip, equip.v_dados) : std::nullopt)
        return QStringLiteral("%1\nVersão de dados %2, firmware %3")
            .arg(equip.nome_equip, versao, modelo->firmware);
    return QStringLiteral("%1\nVersão de dados %2").arg(equip.nome_equip, versao);
}
} // namespace

QVariant RedesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_projeto) return {};
    if (Rede *rede = GetRede(index)) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: // the whole caption when the column cuts it
            if (index.column() == ColNome)
                return QString(rede->nome + QStringLiteral(" (") + rede->desc + u')');
            // Other network columns show empty text and give no tooltip.
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        case Qt::DecorationRole:
            if (index.column() == ColNome) return imagemRede(conectada(rede));
            break;
        case ConectadoRole:
            return conectada(rede);
        case NivelRole:
            return 0;
        default:
            break;
        }
        return {};
    }
    const Equipamento *equip = equipDe(index);
    if (!equip) return {};
    // A damaged device shows it in its address cell; the reason is the tooltip.
    if (equip->Danificado() && index.column() == ColEndereco) {
        if (role == Qt::DisplayRole) return QStringLiteral("Dados danificados");
        if (role == Qt::ToolTipRole) return equip->MotivoDanificado();
        if (role == Qt::ForegroundRole) return QColor(255, 0, 0);
    }
    // The whole model name, with what tells its versions apart.
    if (role == Qt::ToolTipRole && index.column() == ColNome) return dicaDoEquip(*equip);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ColNome:
            return equip->nome_equip;
        case ColEndereco:
            return equip->hasAddress ? equip->end_string : QStringLiteral("Sem endereço");
        default:
            // The Local column always gives its text for display, but gives a tooltip only when
            // that text isn't empty.
            return role == Qt::DisplayRole || !equip->local.isEmpty() ? QVariant(equip->local) : QVariant();
        }
    case Qt::DecorationRole:
        if (index.column() == ColNome) return Icones::ilRedes(Icones::Equip);
        break;
    case Qt::FontRole:
        // A modified device shows its name in bold 13-pixel Calibri, the same face as the header.
        if (index.column() == ColNome && equip->modified) {
            QFont fonte(QStringLiteral("Calibri"));
            fonte.setPixelSize(13);
            fonte.setBold(true);
            return fonte;
        }
        break;
    case Qt::ForegroundRole:
        if (index.column() == ColEndereco && !equip->hasAddress) return QColor(255, 0, 0);
        break;
    case NivelRole:
        return 1;
    default:
        break;
    }
    return {};
}

QVariant RedesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case ColNome:
        return QStringLiteral("Redes");
    case ColEndereco:
        return QStringLiteral("Endereço");
    case ColLocal:
        return QStringLiteral("Local");
    default:
        return {};
    }
}

Qt::ItemFlags RedesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (ehEquip(index)) {
        // Devices are marked as drop targets; whether a drop is taken is decided by
        // canDropMimeData and dropMimeData.
        f |= Qt::ItemIsDropEnabled;
        // A drag starts only from a device's first column.
        if (index.column() == ColNome) f |= Qt::ItemIsDragEnabled;
    }
    return f;
}

QStringList RedesModel::mimeTypes() const
{
    return {MimeEquip};
}

QMimeData *RedesModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first device among the dragged indexes is encoded; network indexes are skipped, and
    // with no device there is no mime data.
    for (const QModelIndex &index : indexes) {
        if (!ehEquip(index) || !equipDe(index)) continue;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The model's address keeps a drag from another window from being taken for ours.
        out << quint64(reinterpret_cast<quintptr>(this)) << qint32(index.parent().row())
            << qint32(index.row());
        // The record holds the model's address, the network row and the device row, which
        // decodificar reads back in that order.
        auto *mime = new QMimeData;
        mime->setData(MimeEquip, bytes);
        return mime;
    }
    return nullptr;
}

bool RedesModel::decodificar(const QMimeData *mime, Origem *origem) const
{
    if (!mime || !mime->hasFormat(MimeEquip)) return false;
    QDataStream in(mime->data(MimeEquip));
    quint64 modelo = 0;
    qint32 rede = -1, equip = -1;
    in >> modelo >> rede >> equip;
    // A short or foreign record fails here: a bad stream status or another model's address is
    // refused.
    if (in.status() != QDataStream::Ok || modelo != quint64(reinterpret_cast<quintptr>(this))) return false;
    // The rows must still name an existing device, since the tree may have changed since the drag
    // began.
    if (!equipDe(index(equip, 0, index(rede, 0)))) return false;
    // origem may be null when the caller only wants to know whether the drag is one of this
    // model's.
    if (origem) *origem = {rede, equip};
    return true;
}

Qt::DropActions RedesModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

Qt::DropActions RedesModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool RedesModel::canDropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &) const
{
    // Refuses every drop, whatever the data or target.
    return false;
}

bool RedesModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &)
{
    return false;
}

QModelIndex RedesModel::adicionarRede(std::unique_ptr<Rede> rede)
{
    Q_ASSERT(m_projeto);
    // The new network goes at the end, so its row is the current count, announced before Add and
    // confirmed after it.
    const int linha = m_projeto->Count();
    beginInsertRows({}, linha, linha);
    m_projeto->Add(std::move(rede));
    endInsertRows();
    return index(linha, 0);
}

QModelIndex RedesModel::adicionarEquip(Rede &rede, std::unique_ptr<Equipamento> equip)
{
    const QModelIndex pai = indexDaRede(&rede);
    Q_ASSERT(pai.isValid());
    // Likewise, the new device's row is the network's current device count.
    const int linha = int(rede.equips.Count());
    beginInsertRows(pai, linha, linha);
    rede.equips.Add(std::move(equip));
    endInsertRows();
    return index(linha, 0, pai);
}

void RedesModel::remover(const QModelIndex &alvo)
{
    // Any column of a row selects that row; the checks below work on column 0.
    const QModelIndex idx = alvo.siblingAtColumn(0);
    if (GetRede(idx)) {
        // Disconnects and frees the network with its devices.
        beginRemoveRows({}, idx.row(), idx.row());
        m_projeto->Remove(idx.row());
        endRemoveRows();
        return;
    }
    if (Equipamento *equip = equipDe(idx)) {
        Rede *rede = redeDe(idx);
        beginRemoveRows(idx.parent(), idx.row(), idx.row());
        // The device is unlinked from its network between the notifications and deleted only after
        // endRemoveRows.
        rede->equips.Remove(equip);
        endRemoveRows();
        delete equip;
    }
}

void RedesModel::atualizar(const QModelIndex &index)
{
    if (!index.isValid()) return;
    // Refreshes the whole row, from the first column to the last, whichever column the index
    // names.
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(Colunas - 1));
}
