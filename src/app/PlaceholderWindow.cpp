/*
 * Sets the window caption and an initial size of 1024 by 700 pixels.
 */
#include "PlaceholderWindow.h"

PlaceholderWindow::PlaceholderWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tavix 1.23"));
    resize(1024, 700);
}
