/*
 * Each object pushes one wait cursor onto Qt's override stack and pops it again.
 */
#include "app/shell/wait_cursor.h"

#include <QApplication>

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }
