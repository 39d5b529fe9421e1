// The about dialog: the short usage text and "View Read Me", which opens readme.txt with the
// desktop's handler, or in a viewer of its own where there is none.
#pragma once

#include <string>

#include <QDialog>

namespace tarvelin {

class Prompts;

struct FilePlaces;

// The dialog's text: the title line, an empty line, then the usage lines for where this copy keeps
// its files, and a line for each mark of the list; each line ended by CR LF except the last.
std::string AboutText(const FilePlaces& places);

// Where readme.txt is: beside the program's files (a portable install), else under share/doc/tarvelin
// of the executable's prefix (an installed one). The first of them when neither exists.
std::string ReadMePath(const std::string& programDir, const std::string& executableDir);

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    // places is the window's last look at the state: the dialog may open while a job runs.
    AboutDialog(const FilePlaces& places, const std::string& executableDir, Prompts& prompts,
                QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// readme.txt in a window of its own, read-only, for a desktop without a handler to open it.
class ReadMeViewer : public QDialog {
    Q_OBJECT

public:
    explicit ReadMeViewer(const QString& path, QWidget* parent = nullptr);
};

}  // namespace tarvelin
