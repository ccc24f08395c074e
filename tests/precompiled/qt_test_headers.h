// The headers most of kuvo's window tests read, compiled once a build for
// the test programs that use Qt.
#pragma once

#include "precompiled/plain_test_headers.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
