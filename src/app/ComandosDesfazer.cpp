/*
 * Holds undo commands for committed device edits: ComandoValor moves one variable between two text
 * forms, and ComandoDados moves a device's whole data or damaged state. Both are pushed after the
 * change was made, and QUndoStack::push calls redo at once, so m_feito makes that first redo do
 * nothing. Each later step applies the stored state, reports a refusal through Mensagens, marks
 * the device modified and calls the display callback.
 */
#include "ComandosDesfazer.h"

#include "common/Guard.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "dialogs/Mensagens.h"

#include <utility>

ComandoValor::ComandoValor(Equipamento *equip, Var::Variavel *var, QString antes, QString depois,
                           const QString &texto, MostrarAlteracao mostrar)
    : m_equip(equip), m_var(var), m_antes(std::move(antes)), m_depois(std::move(depois)),
      m_mostrar(std::move(mostrar))
{
    setText(texto);
}

void ComandoValor::undo()
{
    aplicar(m_antes);
}

// std::exchange returns true once and leaves m_feito false, so only the first redo is skipped.
void ComandoValor::redo()
{
    // Already applied by the editor when it was pushed.
    if (std::exchange(m_feito, false)) return;
    aplicar(m_depois);
}

void ComandoValor::aplicar(const QString &valor)
{
    // The variable took this text before; a refusal now would be our own fault, and is shown.
    QString erro;
    if (!Guard::capture([&] { DeviceText::setValueText(*m_var, valor); }, &erro)) Mensagens::erro(erro);
    // The device again differs from what it holds, even when undoing after a write.
    m_equip->modified = true;
    if (m_mostrar) m_mostrar(m_equip, m_var);
}

ComandoDados::Estado ComandoDados::estadoDe(Equipamento &equip)
{
    // A damaged device carries its stored text and reason; an intact one carries an empty reason,
    // which sends aplicar down the SetDataText path.
    if (equip.Danificado()) return {equip.DadosGuardados(), equip.MotivoDanificado()};
    return {equip.GetDataText(), QString()};
}

ComandoDados::ComandoDados(Equipamento *equip, Estado antes, Estado depois, const QString &texto,
                           MostrarAlteracao mostrar)
    : m_equip(equip), m_antes(std::move(antes)), m_depois(std::move(depois)), m_mostrar(std::move(mostrar))
{
    setText(texto);
}

void ComandoDados::undo()
{
    aplicar(m_antes);
}

void ComandoDados::redo()
{
    if (std::exchange(m_feito, false)) return;
    aplicar(m_depois);
}

void ComandoDados::aplicar(const Estado &estado)
{
    QString erro;
    if (!estado.motivoDanificado.isEmpty()) {
        // The stored text is put back as the damaged state, not parsed as data.
        m_equip->MarcarDanificado(estado.motivoDanificado, estado.dados);
    } else if (!Guard::capture(
                   [&] {
                       QString recusado;
                       // Turning the refusal into a UserError lets Guard::capture hand its reason
                       // to the message.
                       if (!m_equip->SetDataText(estado.dados, &recusado)) throw UserError(recusado);
                   },
                   &erro)) {
        Mensagens::erro(erro);
    }
    m_equip->modified = true;
    // A null variable asks for the device's first page.
    if (m_mostrar) m_mostrar(m_equip, nullptr);
}
