// The splash screen in the window: a picture made into the splash file, with the scaling and the
// dithering chosen while the result is shown, and a splash file shown as the GBA shows it. The options
// dialog opens both.
//
//   RgbaImage picture;
//   QString error;
//   if (ReadPicture(file, picture, error)) {
//       SplashImportDialog import(picture, splashPath, prompts, this);
//       if (prompts.RunDialog(import) == QDialog::Accepted) UseSplashFile(import.WrittenPath());
//   }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>

#include "splash/Splash.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tarvelin {

class Prompts;

// The file filter of the picture chooser.
inline constexpr const char* kPictureFilter = "Picture (*.png *.bmp *.jpg *.jpeg)";

// A decoded picture, RGBA and not premultiplied as the splash conversion takes it, for showing.
QImage ImageFromRgba(const RgbaImage& image);

// Decodes a PNG, BMP or JPEG file as the command line does (a JPEG turned upright as its orientation
// tag says); false with the reason in error when it cannot. fileSize, when given, gets the picture's
// size in the file, which a large JPEG's decoded picture is smaller than.
bool ReadPicture(const QString& path, RgbaImage& picture, QString& error, QSize* fileSize = nullptr);

class SplashImportDialog : public QDialog {
    Q_OBJECT

public:
    // target: where "Write" puts the splash file (the splashfile path); "Write As..." asks.
    // fileSize: the picture's size as its file gives it, when the picture was decoded smaller.
    SplashImportDialog(RgbaImage picture, const QString& target, Prompts& prompts, QWidget* parent = nullptr,
                       QSize fileSize = QSize());

    // The file written, once the dialog has been accepted.
    const QString& WrittenPath() const { return written_; }
    // The splash file's bytes for the current choices.
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    void Convert();
    void OnWrite();
    void OnWriteAs();
    bool WriteTo(const QString& path);

    RgbaImage picture_;
    QString target_;
    Prompts& prompts_;
    std::vector<uint8_t> bytes_;
    QString written_;

    QLabel* screen_ = nullptr;
    QComboBox *scaling_ = nullptr, *dither_ = nullptr;
};

class SplashPreviewDialog : public QDialog {
    Q_OBJECT

public:
    // Shows the splash file at path as the GBA shows it; a file of another length is shown as what it
    // is, with a note, and one that cannot be read as a black screen, with a note.
    explicit SplashPreviewDialog(const std::string& path, QWidget* parent = nullptr);
};

}  // namespace tarvelin
