/*
 * Builds the simulator's two modal dialogs in code, each a dialog on the stack. Each copies the
 * caller's values into named widgets, runs exec() and writes back only when OK is pressed, so a
 * cancel or a missing QApplication leaves config and *address as they were. The widgets and
 * layouts are children of the dialog and are destroyed with it when the function returns.
 */
#include "SimDialogs.h"
#include "comm/TituloDialogo.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace
{
// A console host may run a plain QCoreApplication or none at all; qobject_cast then gives nullptr
// and no widget may be created.
bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The object name matches the setting key, so a field can be found by name; setRange comes before
// setValue because QSpinBox clamps to its current range, and the default 0 to 99 would turn a
// bloco of 256 into 99.
QSpinBox *spinBox(QWidget *parent, const char *name, int min, int max, int value, const QString &suffix)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
} // namespace

bool SimDialogs::editConfig(QWidget *parent, SimConfig &config)
{
    if (!haveWidgets()) return false;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SimuladorConfig"));
    dialog.setWindowTitle(QStringLiteral("Configuração do simulador"));
    auto *form = new QFormLayout(&dialog);

    auto *arquivo = new QLineEdit(config.arquivo, &dialog);
    arquivo->setObjectName(QStringLiteral("arquivo"));
    arquivo->setMinimumWidth(260);
    auto *browse = new QToolButton(&dialog);
    browse->setText(QStringLiteral("..."));
    // The lambda captures by reference, which holds because it can only fire while exec() runs
    // inside this function. A cancelled file dialog returns an empty name and the field is left as
    // it was.
    QObject::connect(browse, &QToolButton::clicked, &dialog, [&] {
        const QString file = QFileDialog::getOpenFileName(&dialog, QStringLiteral("Arquivo de simulação"),
                                                          QString(), QStringLiteral("Simulação (*.xml)"));
        if (!file.isEmpty()) arquivo->setText(file);
    });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(arquivo, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Arquivo de simulação:"), fileRow);

    const QString ms = QStringLiteral(" ms");
    auto *bloco =
        spinBox(&dialog, "bloco", 1, int(SimConfig::maxBloco), int(config.bloco), QStringLiteral(" bytes"));
    auto *latencia =
        spinBox(&dialog, "latencia_ms", 0, int(SimConfig::maxMillis), int(config.latencia_ms), ms);
    auto *timeout = spinBox(&dialog, "timeout_ms", 0, int(SimConfig::maxMillis), int(config.timeout_ms), ms);
    auto *busca = spinBox(&dialog, "busca_ms", 0, int(SimConfig::maxMillis), int(config.busca_ms), ms);
    form->addRow(QStringLiteral("Maior bloco:"), bloco);
    form->addRow(QStringLiteral("Latência:"), latencia);
    form->addRow(QStringLiteral("Tempo limite sem resposta:"), timeout);
    form->addRow(QStringLiteral("Intervalo da procura:"), busca);
    form->addRow(okCancel(&dialog));

    TituloDialogo::ajustarAoTitulo(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    // A blank name falls back to the default file, the same result fromBytes gives for an empty
    // arquivo.
    const QString name = arquivo->text().trimmed();
    config.arquivo = name.isEmpty() ? SimConfig().arquivo : name;
    // The spin ranges equal the ones fromBytes accepts, so these values come back unchanged
    // through toBytes and fromBytes.
    config.bloco = uint32_t(bloco->value());
    config.latencia_ms = uint32_t(latencia->value());
    config.timeout_ms = uint32_t(timeout->value());
    config.busca_ms = uint32_t(busca->value());
    return true;
}

bool SimDialogs::askAddress(QWidget *parent, int32_t *address)
{
    // A null address fails before any dialog appears.
    if (!haveWidgets() || !address) return false;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SimuladorEndereco"));
    dialog.setWindowTitle(QStringLiteral("Endereço do equipamento"));
    auto *form = new QFormLayout(&dialog);
    auto *endereco = spinBox(&dialog, "endereco", 1, 247, 1, QString());
    form->addRow(QStringLiteral("Endereço (1 a 247):"), endereco);
    form->addRow(okCancel(&dialog));
    TituloDialogo::ajustarAoTitulo(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    *address = endereco->value();
    return true;
}
