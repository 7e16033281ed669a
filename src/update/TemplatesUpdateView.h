#pragma once

// What the template updater asks of the main window. The updater never calls these itself:
// each call is queued to the main thread and dropped once the window's receiver is gone.
class TemplatesUpdateView
{
public:
    virtual ~TemplatesUpdateView() = default;

    // Shows or hides PanelTemplates (the panel holding ProgressBarTemplates).
    virtual void ShowPanelTemplates(bool visible) = 0;
    // Sets ProgressBarTemplates (0 to 100).
    virtual void SetProgressTemplates(int position) = 0;
    // Asks for the catalogue to be scanned again; the window ignores it while shutting down.
    virtual void ReloadTemplates() = 0;
};
