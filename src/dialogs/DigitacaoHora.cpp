/*
 * Installs an event filter on a time editor. After a mouse focus-in, it selects the hours section
 * once the click has been handled. It makes Ctrl+A select the hours. Before Tab or Shift+Tab, it
 * moves the current section to the last or first one, so the editor's own key handling passes the
 * focus on. The filter returns false for all other events, so the editor still processes them.
 */
#include "DigitacaoHora.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimeEdit>
#include <QTimer>

namespace
{
class Filtro : public QObject
{
public:
    // Parented to the editor, so the filter is deleted along with it.
    explicit Filtro(QTimeEdit *editor) : QObject(editor), m_editor(editor) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_editor) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // The click itself places the cursor after this event: select once it is done.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
                // Deferred with a zero timer. The guarded pointer and the focus test skip the
                // selection if the editor was deleted or lost focus in the meantime.
                QTimer::singleShot(0, m_editor, [e = QPointer<QTimeEdit>(m_editor)] {
                    if (!e || !e->hasFocus()) return;
                    e->setCurrentSectionIndex(0);
                    e->setSelectedSection(e->sectionAt(0));
                });
            }
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::SelectAll)) {
                m_editor->setSelectedSection(m_editor->sectionAt(0));
                // Consumed, so the editor's own select-all does not run.
                return true;
            }
            // From the last section Tab leaves the field, from the first Shift+Tab does.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier)
                m_editor->setCurrentSectionIndex(m_editor->sectionCount() - 1);
            else if (key->key() == Qt::Key_Backtab)
                m_editor->setCurrentSectionIndex(0);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QTimeEdit *m_editor;
};
} // namespace

namespace DigitacaoHora
{
void preparar(QTimeEdit *editor)
{
    editor->installEventFilter(new Filtro(editor));
}
} // namespace DigitacaoHora
