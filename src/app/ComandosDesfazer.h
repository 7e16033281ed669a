#pragma once
#include <QString>
#include <QUndoCommand>

#include <functional>

class Equipamento;
namespace Var
{
class Variavel;
}

// What the main window does after an undo step changed a device: mark it modified and show
// its page (the variable's row, or the first page when the whole device changed).
using MostrarAlteracao = std::function<void(Equipamento *, const Var::Variavel *)>;

// One committed edit of a value, held as the variable's text forms (DeviceText) before and
// after. Pushed once the edit is done: the first redo does nothing.
class ComandoValor : public QUndoCommand
{
public:
    ComandoValor(Equipamento *equip, Var::Variavel *var, QString antes, QString depois, const QString &texto,
                 MostrarAlteracao mostrar);
    void undo() override;
    void redo() override;

private:
    void aplicar(const QString &valor);

    Equipamento *m_equip;
    Var::Variavel *m_var;
    QString m_antes;
    QString m_depois;
    MostrarAlteracao m_mostrar;
    bool m_feito = true;
};

// A device's whole data (a copy dragged onto it): its block, or its damaged state, before and after.
class ComandoDados : public QUndoCommand
{
public:
    struct Estado {
        QString dados; // hexadecimal block, or the stored text of a damaged device
        QString motivoDanificado;
    };
    static Estado estadoDe(Equipamento &equip);

    ComandoDados(Equipamento *equip, Estado antes, Estado depois, const QString &texto,
                 MostrarAlteracao mostrar);
    void undo() override;
    void redo() override;

private:
    void aplicar(const Estado &estado);

    Equipamento *m_equip;
    Estado m_antes;
    Estado m_depois;
    MostrarAlteracao m_mostrar;
    bool m_feito = true;
};
