#include "form1.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <new>

#include "background.h"
#include "error.h"
#include "picture_loader.h"
#include "picturebox.h"
#include "save_file.h"

namespace {

template <typename W>
W* place(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

// The one local file a drag carries, or nothing.
QString draggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile();
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  resize(clientSize);

  // Created in focus order, so the chain starts at Picture1 as well.
  Picture1 =
      place<PictureBox>(this, "Picture1", 8, 80, PictureBox::initialSide, PictureBox::initialSide);
  Text1 = place<QLineEdit>(this, "Text1", 8, 24, 137, 19);
  Command1 = place<QPushButton>(this, "Command1", 24, 48, 81, 17);
  Text2 = place<QLineEdit>(this, "Text2", 160, 24, 169, 19);
  Command2 = place<QPushButton>(this, "Command2", 160, 48, 97, 17);
  Text3 = place<QLineEdit>(this, "Text3", 256, 48, 73, 19);
  Label1 = place<QLabel>(this, "Label1", 16, 0, 49, 25);
  Label2 = place<QLabel>(this, "Label2", 208, 0, 81, 33);

  Label1->setText(QStringLiteral("In"));
  Label2->setText(QStringLiteral("Out"));
  Command1->setText(QStringLiteral("Get"));
  Command2->setText(QStringLiteral("Put"));
  // Labels are drawn from the top left, where a caption sits in its box.
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Label2 reaches over the top of Text2; kept below it so clicks reach the field.
  Label1->lower();
  Label2->lower();

  setTabOrder(Picture1, Text1);
  setTabOrder(Text1, Command1);
  setTabOrder(Command1, Text2);
  setTabOrder(Text2, Command2);
  setTabOrder(Command2, Text3);
  Picture1->setFocus();

  connect(Command1, &QPushButton::clicked, this, &Form1::get);
  connect(Command2, &QPushButton::clicked, this, &Form1::put);
  // Enter in a field does what the button of its column does.
  connect(Text1, &QLineEdit::returnPressed, this, &Form1::get);
  connect(Text2, &QLineEdit::returnPressed, this, &Form1::put);
  connect(Text3, &QLineEdit::returnPressed, this, &Form1::put);

  // A picture file dropped anywhere on the window is loaded; over a text field
  // too, which would otherwise take the file's address as text.
  setAcceptDrops(true);
  for (QLineEdit* field : {Text1, Text2, Text3}) field->installEventFilter(this);
}

void Form1::get() {
  // The pass reads Picture1 between its event rounds; a new picture now would
  // change the view under it.
  if (passRunning) return;
  const QString path = Text1->text();
  if (path.isEmpty()) {
    complain(tr("Cannot load %1: %2"), tr("a picture"), tr("no file name is typed under \"In\""));
    return;
  }
  try {
    Picture1->setPicture(pixpack::load_picture(path, pixpack::default_background));
    loadedFrom = path;
  } catch (const pixpack::error& e) {
    complain(tr("Cannot load %1: %2"), path, QString::fromStdString(e.cause()));
  } catch (const std::bad_alloc&) {
    complain(tr("Cannot load %1: %2"), path, tr("not enough memory"));
  }
}

void Form1::put() {
  // A click delivered while the pass processes events must not start a pass
  // inside the pass: both would share the packer and the view.
  if (passRunning) return;
  const QString path = Text2->text();
  const std::string name = Text3->text().toStdString();
  if (pixpack::same_file(loadedFrom, path) || pixpack::same_file(Text1->text(), path)) {
    complain(tr("Cannot write %1: %2"), path,
             tr("is the input picture; type another file under \"Out\""));
    return;
  }
  QString cause;
  // The pass paints the view black as it goes. When it fails, nothing was
  // written, so the picture is shown again and "Put" converts it once more.
  // Left null, and the view black, when there is no memory for the copy.
  QImage shown;
  passRunning = true;
  Picture1->clearStop();
  try {
    shown = Picture1->picture().copy();
    // A FIFO with no reader is refused, not waited for: the window would hang.
    pixpack::save_file_sink out(path, pixpack::dash::is_a_file,
                                pixpack::save_file_sink::fifo::needs_reader);
    pass.run(*Picture1, out, name);
  } catch (const pixpack::cancelled&) {
    // Stopped by closing the window: the sink is gone uncommitted, the old file stays.
  } catch (const pixpack::error& e) {
    cause = QString::fromStdString(e.cause());
  } catch (const std::bad_alloc&) {
    cause = tr("not enough memory");
  }
  passRunning = false;

  if (closeAfterPass) {
    close();
    return;
  }
  if (cause.isEmpty()) return;
  if (!shown.isNull()) Picture1->setPicture(std::move(shown));
  complain(tr("Cannot write %1: %2"), path.isEmpty() ? tr("the array file") : path, cause);
}

void Form1::closeEvent(QCloseEvent* event) {
  if (passRunning) {
    // The pass is below us on the stack: stop it at its next event round and
    // close once it has unwound.
    closeAfterPass = true;
    Picture1->requestStop();
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event) { takeDrop(event); }
void Form1::dragMoveEvent(QDragMoveEvent* event) { takeDrop(event); }
void Form1::dropEvent(QDropEvent* event) { takeDrop(event); }

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (!draggedFile(drag->mimeData()).isEmpty()) {
      takeDrop(drag);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Form1::takeDrop(QDropEvent* event) {
  const QString file = draggedFile(event->mimeData());
  // Only as a copy: a file manager removes the file it moved.
  if (file.isEmpty() || !(event->possibleActions() & Qt::CopyAction) || passRunning) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (event->type() != QEvent::Drop) return;
  Text1->setText(file);
  // Loaded once the drop is over: the file manager waits for its end, which a
  // message box about the file would hold up.
  QMetaObject::invokeMethod(this, &Form1::get, Qt::QueuedConnection);
}

void Form1::complain(const QString& format, const QString& file, const QString& cause) {
  QMessageBox::warning(this, windowTitle(), format.arg(file, cause));
}
