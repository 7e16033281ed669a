#pragma once
// Typing into a time editor as a user expects: a click that brings the focus in, and Ctrl+A,
// put the typing at the hours, so "0730" or "07:30" gives 07:30 wherever the click landed;
// Tab and Shift+Tab leave the field instead of stepping between its hours and minutes.
class QTimeEdit;

namespace DigitacaoHora
{
void preparar(QTimeEdit *editor);
} // namespace DigitacaoHora
