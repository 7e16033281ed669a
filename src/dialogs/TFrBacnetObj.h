#pragma once
#include <QSpinBox>
#include <QWidget>
#include <cstdint>

class QComboBox;
namespace Var
{
class VarBacnetObject;
}

// Instance editor of the BACnet frame: an out-of-range number may be typed and is cut to the
// nearest limit when the control is left, instead of the keystroke being refused.
class SpinInstancia : public QSpinBox
{
    Q_OBJECT
public:
    explicit SpinInstancia(QWidget *parent);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;
};

// Embedded editor of a BACnet object identifier: object type list and instance number; every
// change goes straight into the variable, which stays owned by its device.
class TFrBacnetObj : public QWidget
{
    Q_OBJECT
public:
    static constexpr int InstanciaMaxima = 4194302;
    static constexpr int Largura = 220;
    static constexpr int Altura = 25;
    // On a narrow page the type list gives way first, then the number box.
    static constexpr int LarguraTipoMinima = 80;
    static constexpr int LarguraInstanciaMinima = 70;

    TFrBacnetObj(Var::VarBacnetObject &variavel, QWidget *owner);

    // "Analog Input=0" ... "Pulse converter=24", in list order.
    static const QStringList &tiposObjeto();

    Var::VarBacnetObject &variavel() const { return m_variavel; }
    QComboBox *comboObject() const { return m_comboObject; }
    SpinInstancia *editInstance() const { return m_editInstance; }

Q_SIGNALS:
    // The variable's value changed through the frame.
    void valorAlterado();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void comboObjectChange();
    void editInstanceChange();
    void gravar();

    Var::VarBacnetObject &m_variavel;
    QComboBox *m_comboObject;
    SpinInstancia *m_editInstance;
};
