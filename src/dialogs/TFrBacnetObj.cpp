/*
 * Edits a BACnet object identifier stored as one unsigned number: the bits from bit 22 up hold the
 * object type and the low 22 bits hold the instance. The constructor splits the variable's current
 * value between the type list and the instance spin box. After that, a change in either control
 * calls gravar, which rebuilds the number, writes it into the variable and emits valorAlterado
 * when the stored text changed. SpinInstancia lets the user type past its limits and clamps the
 * number only in fixup.
 */
#include "TFrBacnetObj.h"

#include "common/Regional.h"
#include "common/UserError.h"
#include "dialogs/Mensagens.h"
#include "model/VarBacnetObject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QResizeEvent>

#include <algorithm>

namespace
{
constexpr uint32_t MascaraInstancia = 0x3FFFFF;
constexpr int DeslocamentoTipo = 22;

// Counts every frame made, so each one gets its own object name (FrBacnetObj0, FrBacnetObj1, ...);
// it is never reset.
int contadorFrames = 0;
// Between the list and the number box, and after the box.
constexpr int EspacoInterno = 6;

// Digits only (the spin box takes no sign): the text's number, or -1.
qint64 numeroDoTexto(const QString &text)
{
    const QString t = text.trimmed();
    // Eighteen digits always fit in a qint64, so longer text is refused before toLongLong could
    // overflow.
    if (t.isEmpty() || t.size() > 18) return -1;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127) return -1;
    return t.toLongLong();
}
} // namespace

SpinInstancia::SpinInstancia(QWidget *parent) : QSpinBox(parent)
{
    setRange(0, TFrBacnetObj::InstanciaMaxima);
    setAlignment(Qt::AlignCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State SpinInstancia::validate(QString &text, int &) const
{
    // Empty text stays Intermediate, so the user can clear the box and type a new number.
    if (text.trimmed().isEmpty()) return QValidator::Intermediate;
    const qint64 n = numeroDoTexto(text);
    if (n < 0) return QValidator::Invalid;
    // An out-of-range number is Intermediate, not Invalid, so the keystroke stays and fixup clamps
    // it later; e.g. 5000000 becomes 4194302.
    return n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinInstancia::fixup(QString &text) const
{
    const qint64 n = numeroDoTexto(text);
    if (n < 0) return;
    text = QString::number(std::clamp<qint64>(n, minimum(), maximum()));
}

const QStringList &TFrBacnetObj::tiposObjeto()
{
    static const QStringList tipos{
        QStringLiteral("Analog Input=0"),
        QStringLiteral("Analog Output=1"),
        QStringLiteral("Analog Value=2"),
        QStringLiteral("Binary Input=3"),
        QStringLiteral("Binary Output=4"),
        QStringLiteral("Binary Value=5"),
        QStringLiteral("Calendar=6"),
        QStringLiteral("Command=7"),
        QStringLiteral("Device=8"),
        QStringLiteral("EventEnrollment=9"),
        QStringLiteral("File=10"),
        QStringLiteral("Group=11"),
        QStringLiteral("Loop=12"),
        QStringLiteral("Multistate Input=13"),
        QStringLiteral("Multistate Output=14"),
        QStringLiteral("Notification Class=15"),
        QStringLiteral("Program=16"),
        QStringLiteral("Schedule=17"),
        QStringLiteral("Averaging=18"),
        QStringLiteral("Multistate Value=19"),
        QStringLiteral("Trendlog=20"),
        QStringLiteral("Life Safety Point=21"),
        QStringLiteral("Life Safety Zone=22"),
        QStringLiteral("Accumulator=23"),
        QStringLiteral("Pulse converter=24"),
    };
    return tipos;
}

TFrBacnetObj::TFrBacnetObj(Var::VarBacnetObject &variavel, QWidget *owner)
    : QWidget(owner), m_variavel(variavel), m_comboObject(new QComboBox(this)),
      m_editInstance(new SpinInstancia(this))
{
    setObjectName(QStringLiteral("FrBacnetObj") + QString::number(contadorFrames++));
    m_comboObject->setObjectName(QStringLiteral("comboObject"));
    m_editInstance->setObjectName(QStringLiteral("editInstance"));

    // Only the name before "=" is shown; the number travels as the item's data.
    for (const QString &item : tiposObjeto()) {
        const int igual = item.lastIndexOf(QLatin1Char('='));
        // The item data is the type number, so findData below can map a stored type to its row.
        m_comboObject->addItem(item.left(igual), item.mid(igual + 1).toUInt());
    }

    const auto lido = Regional::parseInteger(m_variavel.GetValueAsString());
    // A value that cannot be read counts as 0, which gives type 0 (Analog Input) and instance 0.
    // Example: 8388613 is 2 << 22 plus 5, which gives Analog Value with instance 5.
    const uint32_t v = lido ? static_cast<uint32_t>(static_cast<quint64>(*lido)) : 0;
    // A type outside the list gives index -1, which leaves the list with no selection.
    m_comboObject->setCurrentIndex(m_comboObject->findData(v >> DeslocamentoTipo));
    m_editInstance->setValue(static_cast<int>(v & MascaraInstancia));

    m_comboObject->setGeometry(0, 1, 120, 22);
    m_editInstance->setGeometry(126, 2, 88, 21);
    // The frame is at least Altura tall, and tall enough for both controls at their y offsets.
    const int altura = std::max({Altura, m_comboObject->height() + 1, m_editInstance->height() + 2});
    setMinimumWidth(LarguraTipoMinima + LarguraInstanciaMinima + 2 * EspacoInterno);
    resize(Largura, altura);

    // Connected only after the initial values are set, so loading the controls does not write back
    // into the variable.
    connect(m_comboObject, &QComboBox::currentIndexChanged, this, &TFrBacnetObj::comboObjectChange);
    connect(m_editInstance, &QSpinBox::valueChanged, this, &TFrBacnetObj::editInstanceChange);
}

void TFrBacnetObj::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 220 pixels: the list 120 wide, the box at 126 and 88 wide.
    // Narrower: the box gives way first (seven digits still show), then the list.
    const int livre = width() - 2 * EspacoInterno;
    // Example: at 180 wide, livre is 168, the box clamps up to 70 and the list gets 98. At 220
    // wide the box stays 88 and the list gets 120.
    const int instancia = std::clamp(livre - 120, LarguraInstanciaMinima, 88);
    const int tipo = std::max(LarguraTipoMinima, livre - instancia);
    m_comboObject->setGeometry(0, m_comboObject->y(), tipo, m_comboObject->height());
    m_editInstance->setGeometry(tipo + EspacoInterno, m_editInstance->y(), instancia,
                                m_editInstance->height());
}

void TFrBacnetObj::comboObjectChange()
{
    gravar();
}

void TFrBacnetObj::editInstanceChange()
{
    gravar();
}

void TFrBacnetObj::gravar()
{
    const QString antes = m_variavel.GetValueAsString();
    const auto lido = Regional::parseInteger(antes);
    const uint32_t atual = lido ? static_cast<uint32_t>(static_cast<quint64>(*lido)) : 0;
    // With no type selected (a stored type outside the list) the stored type is kept.
    const uint32_t tipo = m_comboObject->currentIndex() >= 0 ? m_comboObject->currentData().toUInt()
                                                             : atual >> DeslocamentoTipo;
    const uint32_t instancia = static_cast<uint32_t>(m_editInstance->value()) & MascaraInstancia;
    const uint32_t v = (tipo << DeslocamentoTipo) | instancia;
    try {
        m_variavel.SetValueAsString(QString::number(v));
    } catch (const UserError &e) {
        // When the variable refuses the value, the error is shown over the top-level window and no
        // signal is emitted.
        Mensagens::erro(e.message(), window());
        return;
    } catch (const std::exception &e) {
        Mensagens::erro(QString::fromUtf8(e.what()), window());
        return;
    }
    // Compared as text, so writing a value equal to the stored one emits nothing.
    if (m_variavel.GetValueAsString() != antes) Q_EMIT valorAlterado();
}
