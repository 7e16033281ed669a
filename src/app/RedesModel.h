#pragma once
#include <QAbstractItemModel>
#include <memory>

class Equipamento;
class Projeto;
class Rede;

// The project as a two-level tree: networks at the top, each network's devices under it.
// A device row's internal pointer is its network and its row is its place in the network's
// list, so an index never holds a device that may be replaced or destroyed.
class RedesModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Coluna { ColNome = 0, ColEndereco = 1, ColLocal = 2, Colunas = 3 };
    enum Papel {
        ConectadoRole = Qt::UserRole + 1, // network rows: whether its interface is connected
        NivelRole,                        // 0 network, 1 device
    };
    static const QString MimeEquip;

    explicit RedesModel(QObject *parent = nullptr);
    ~RedesModel() override;

    // Shows another project (null: nothing); the model never owns it.
    void setProjeto(Projeto *projeto);
    Projeto *projeto() const { return m_projeto; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    // A drop copies data between devices; it never changes rows.
    bool canDropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &) const override;
    bool dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &) override;

    static bool ehRede(const QModelIndex &index) { return index.isValid() && !index.internalPointer(); }
    static bool ehEquip(const QModelIndex &index) { return index.isValid() && index.internalPointer(); }
    // The record of a network node; null for anything else.
    Rede *GetRede(const QModelIndex &index) const;
    // The network of a node: its own record, or its parent's for a device.
    Rede *redeDe(const QModelIndex &index) const;
    // The device of a device node (by the index rule); null for anything else.
    Equipamento *equipDe(const QModelIndex &index) const;
    QModelIndex indexDaRede(const Rede *rede, int column = 0) const;
    QModelIndex indexDoEquip(const Rede *rede, int posicao, int column = 0) const;

    // Structural changes go through here so the rows follow the project.
    QModelIndex adicionarRede(std::unique_ptr<Rede> rede);
    QModelIndex adicionarEquip(Rede &rede, std::unique_ptr<Equipamento> equip);
    // Removes a node and frees what it holds (a network disconnects first).
    void remover(const QModelIndex &index);
    // Repaints a node's row (texts, bold, connection state).
    void atualizar(const QModelIndex &index);

    // What a drag carries: the rows of the dragged device. False for data of another kind
    // or of another model, or rows that no longer name a device.
    struct Origem {
        int rede = -1;
        int equip = -1;
    };
    bool decodificar(const class QMimeData *mime, Origem *origem) const;

private:
    int linhaDaRede(const Rede *rede) const;

    Projeto *m_projeto = nullptr;
};
