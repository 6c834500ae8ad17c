#pragma once
// Form1: the whole user interface. "Get" loads the picture typed under "In"
// into Picture1; "Put" converts Picture1 into the array file typed under "Out".

#include <QWidget>

#include "pass.h"

class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;

class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);

  // The client area, in pixels.
  static constexpr QSize clientSize{368, 293};

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void get();
  void put();
  void takeDrop(QDropEvent* event);
  void complain(const QString& format, const QString& file, const QString& cause);

  QLabel* Label1;
  QLineEdit* Text1;
  QPushButton* Command1;
  QLabel* Label2;
  QLineEdit* Text2;
  QPushButton* Command2;
  QLineEdit* Text3;
  PictureBox* Picture1;

  pixpack::conversion pass;  // wid, hei and the packer's fields live as long as the window
  QString loadedFrom;        // the picture file Picture1 shows, not to be written over
  bool passRunning = false;
  bool closeAfterPass = false;
};
