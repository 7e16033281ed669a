#pragma once
#include <QWidget>

// Stand-in for the main window until it exists: a plain window with the caption.
class PlaceholderWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderWindow(QWidget *parent = nullptr);
};
