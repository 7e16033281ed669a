/*
 * Builds two modal Qt dialogs: one edits a ModbusConfig, the other asks for a unit address.
 * Widgets get object names when they are created, and editConfig later finds the spin boxes by
 * those names to read the chosen values. The config is written only after the dialog is accepted,
 * so cancelling leaves it untouched. Both functions return false without showing anything when the
 * running application is not a QApplication.
 */
#include "ModbusDialogs.h"
#include "comm/TituloDialogo.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
// Widgets need a QApplication; with none, or with a plain QCoreApplication, qobject_cast yields
// null and the dialogs are skipped.
bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The object name is what the value lookup in editConfig searches for. The range is set before the
// value, because setting the value first would clamp it to QSpinBox's default 0..99 range.
QSpinBox *spinBox(QWidget *parent, const char *name, int min, int max, int value, const QString &suffix = {})
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// Register addresses are shown and typed in hex, with a "0x" prefix.
QSpinBox *registerBox(QWidget *parent, const char *name, int max, int value)
{
    QSpinBox *box = spinBox(parent, name, 0, max, value);
    box->setDisplayIntegerBase(16);
    box->setPrefix(QStringLiteral("0x"));
    return box;
}

// Each item carries a data value, and the current item is chosen by that data. When the data
// matches no item, the first item is selected; for example, a parity outside N/E/O shows
// "Nenhuma".
QComboBox *comboBox(QWidget *parent, const char *name, const QList<std::pair<QString, QVariant>> &items,
                    const QVariant &current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const auto &item : items)
        box->addItem(item.first, item.second);
    const int index = box->findData(current);
    box->setCurrentIndex(index < 0 ? 0 : index);
    return box;
}

// Only rejected is wired here. Each caller connects accepted itself, so editConfig can validate
// the input before closing the dialog.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
} // namespace

bool ModbusDialogs::editConfig(QWidget *parent, ModbusConfig &config)
{
    if (!haveWidgets()) return false;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ModbusConfig"));
    dialog.setWindowTitle(QStringLiteral("Configuração Modbus"));
    auto *layout = new QVBoxLayout(&dialog);

    auto *top = new QFormLayout;
    // The item data uses the same "tcp"/"rtu" strings as the stored record.
    auto *modo = comboBox(&dialog, "modo",
                          {{QStringLiteral("TCP (Ethernet)"), QStringLiteral("tcp")},
                           {QStringLiteral("RTU (serial RS-485)"), QStringLiteral("rtu")}},
                          config.rtu ? QStringLiteral("rtu") : QStringLiteral("tcp"));
    top->addRow(QStringLiteral("Modo:"), modo);
    layout->addLayout(top);

    // Pages are added as TCP then RTU, matching the combo's item indexes 0 and 1. That order is
    // what allows currentIndexChanged to drive setCurrentIndex directly.
    auto *pages = new QStackedWidget(&dialog);
    auto *tcpPage = new QWidget(pages);
    auto *tcpForm = new QFormLayout(tcpPage);
    auto *host = new QLineEdit(config.host, tcpPage);
    host->setObjectName(QStringLiteral("host"));
    tcpForm->addRow(QStringLiteral("Endereço:"), host);
    tcpForm->addRow(QStringLiteral("Porta:"), spinBox(tcpPage, "porta", 1, 65535, config.porta));
    auto *rtuPage = new QWidget(pages);
    auto *rtuForm = new QFormLayout(rtuPage);
    auto *serial = new QLineEdit(config.serial, rtuPage);
    serial->setObjectName(QStringLiteral("serial"));
    rtuForm->addRow(QStringLiteral("Porta serial:"), serial);
    QList<std::pair<QString, QVariant>> bauds;
    for (uint32_t b : {1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u})
        bauds.append({QString::number(b), b});
    // The combo is editable so any rate can be typed. setCurrentText shows the configured rate
    // even when it is not in the list; for example, 250000 is displayed as typed although findData
    // fell back to the 1200 entry.
    auto *baud = comboBox(rtuPage, "baud", bauds, config.baud);
    baud->setEditable(true);
    baud->setCurrentText(QString::number(config.baud));
    rtuForm->addRow(QStringLiteral("Velocidade (bps):"), baud);
    rtuForm->addRow(QStringLiteral("Paridade:"), comboBox(rtuPage, "paridade",
                                                          {{QStringLiteral("Nenhuma"), QStringLiteral("N")},
                                                           {QStringLiteral("Par"), QStringLiteral("E")},
                                                           {QStringLiteral("Ímpar"), QStringLiteral("O")}},
                                                          QString(QLatin1Char(config.paridade))));
    rtuForm->addRow(QStringLiteral("Bits de dados:"), spinBox(rtuPage, "bits", 7, 8, config.bits));
    rtuForm->addRow(QStringLiteral("Bits de parada:"), spinBox(rtuPage, "parada", 1, 2, config.parada));
    pages->addWidget(tcpPage);
    pages->addWidget(rtuPage);
    pages->setCurrentIndex(config.rtu ? 1 : 0);
    QObject::connect(modo, &QComboBox::currentIndexChanged, pages, &QStackedWidget::setCurrentIndex);
    layout->addWidget(pages);

    const QString ms = QStringLiteral(" ms");
    auto *timing = new QGroupBox(QStringLiteral("Comunicação"), &dialog);
    auto *timingForm = new QFormLayout(timing);
    timingForm->addRow(
        QStringLiteral("Tempo limite de resposta:"),
        spinBox(timing, "timeout_ms", 1, int(ModbusConfig::maxMillis), int(config.timeout_ms), ms));
    timingForm->addRow(
        QStringLiteral("Tentativas extras:"),
        spinBox(timing, "tentativas", 0, int(ModbusConfig::maxTentativas), int(config.tentativas)));
    timingForm->addRow(QStringLiteral("Tempo limite na busca:"),
                       spinBox(timing, "timeout_busca_ms", 1, int(ModbusConfig::maxMillis),
                               int(config.timeout_busca_ms), ms));
    layout->addWidget(timing);

    auto *map = new QGroupBox(QStringLiteral("Mapa de registradores"), &dialog);
    auto *mapForm = new QFormLayout(map);
    // A maximum of 65536 - infoRegisters equals the 65535 - infoRegisters + 1 bound that fromBytes
    // applies.
    mapForm->addRow(QStringLiteral("Identificação (input registers):"),
                    registerBox(map, "base_info", 65536 - ModbusProfile::infoRegisters, config.base_info));
    mapForm->addRow(QStringLiteral("Bloco de dados (holding registers):"),
                    registerBox(map, "base_dados", 65535, config.base_dados));
    mapForm->addRow(QStringLiteral("Registrador de comando:"),
                    registerBox(map, "base_comando", 65535, config.base_comando));
    mapForm->addRow(
        QStringLiteral("Relógio (6 registradores):"),
        registerBox(map, "base_relogio", 65536 - ModbusProfile::clockRegisters, config.base_relogio));
    layout->addWidget(map);

    // Each name passed here must belong to a QSpinBox created above, because findChild's result is
    // used without a check.
    auto value = [&](const char *name) { return dialog.findChild<QSpinBox *>(QLatin1String(name))->value(); };
    auto *buttons = okCancel(&dialog);
    layout->addWidget(buttons);
    // On a problem the handler shows the message and returns without accepting, so the dialog
    // stays open with the user's input intact. Only the fields of the selected mode are checked;
    // for example, an empty host passes when RTU is chosen.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const bool rtu = modo->currentData().toString() == QStringLiteral("rtu");
        bool baudOk = false;
        const uint baudValue = baud->currentText().trimmed().toUInt(&baudOk);
        QString problem;
        if (!rtu && host->text().trimmed().isEmpty())
            problem = QStringLiteral("Por favor, digite o endereço do servidor Modbus.");
        else if (rtu && serial->text().trimmed().isEmpty())
            problem = QStringLiteral("Por favor, digite a porta serial.");
        else if (rtu && (!baudOk || baudValue < 300 || baudValue > 4000000))
            problem = QStringLiteral("Velocidade inválida: use de 300 a 4000000 bps.");
        if (!problem.isEmpty()) {
            QMessageBox::critical(&dialog, QStringLiteral("Configuração Modbus"), problem);
            return;
        }
        dialog.accept();
    });

    TituloDialogo::ajustarAoTitulo(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The widgets can still be read after exec() returns, because they belong to the local dialog,
    // which lives until this function ends.
    config.rtu = modo->currentData().toString() == QStringLiteral("rtu");
    config.host = host->text().trimmed();
    config.porta = uint16_t(value("porta"));
    config.serial = serial->text().trimmed();
    // When RTU is selected, the accept handler has already confirmed that this text parses within
    // range.
    config.baud = baud->currentText().trimmed().toUInt();
    // The first character of the item data, 'N', 'E' or 'O', becomes the parity.
    config.paridade =
        dialog.findChild<QComboBox *>(QStringLiteral("paridade"))->currentData().toString().at(0).toLatin1();
    config.bits = uint8_t(value("bits"));
    config.parada = uint8_t(value("parada"));
    config.timeout_ms = uint32_t(value("timeout_ms"));
    config.tentativas = uint32_t(value("tentativas"));
    config.timeout_busca_ms = uint32_t(value("timeout_busca_ms"));
    // Every spin box's range fits in the 16-bit fields, so these casts do not truncate.
    config.base_info = uint16_t(value("base_info"));
    config.base_dados = uint16_t(value("base_dados"));
    config.base_comando = uint16_t(value("base_comando"));
    config.base_relogio = uint16_t(value("base_relogio"));
    return true;
}

bool ModbusDialogs::askAddress(QWidget *parent, int32_t *address)
{
    // A null address pointer returns false before any dialog is shown.
    if (!haveWidgets() || !address) return false;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ModbusEndereco"));
    dialog.setWindowTitle(QStringLiteral("Endereço do equipamento"));
    auto *form = new QFormLayout(&dialog);
    // The unit is limited to minUnit..maxUnit and starts at 1.
    auto *unidade = spinBox(&dialog, "unidade", ModbusProfile::minUnit, ModbusProfile::maxUnit, 1);
    form->addRow(QStringLiteral("Unidade Modbus (1 a 247):"), unidade);
    auto *buttons = okCancel(&dialog);
    // No validation is needed before accepting, because the spin box cannot hold a value outside
    // its range.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    form->addRow(buttons);
    TituloDialogo::ajustarAoTitulo(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    *address = unidade->value();
    return true;
}
