#include "picturebox.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include "background.h"

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent), surface_(initialSide, initialSide, QImage::Format_RGB32) {
  // The same colour transparent parts are shown over, whatever the theme's.
  surface_.fill(pixpack::default_background);
  setFocusPolicy(Qt::StrongFocus);
  // The surface covers every pixel, so Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedSize(surface_.size());
}

void PictureBox::setPicture(QImage picture) {
  if (picture.format() != QImage::Format_RGB32) picture.convertTo(QImage::Format_RGB32);
  surface_ = std::move(picture);
  setFixedSize(surface_.size());
  update();
}

void PictureBox::repaint_row(int y) { QWidget::repaint(0, y, surface_.width(), 1); }

bool PictureBox::process_events() {
  QCoreApplication::processEvents();
  return !stopRequested_;
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect r = event->rect();
  painter.drawImage(r.topLeft(), surface_, r);
}
