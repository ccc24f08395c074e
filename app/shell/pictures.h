// The program's own pictures, drawn in code: the animated logo, the still
// logo, the splash, the about box's background and close picture, the tile
// behind the document windows and the tool-bar glyphs.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

constexpr int kLogoFrameCount = 12;
constexpr unsigned kSplashColour = 6163232;  // 0x00BBGGRR: red 32, green 11, blue 94

enum class Glyph { Open, Save, Close, Record, Go, Settings, Equalizer, Options, Arrange, Mixer, SyncPlay };

QImage LogoFrame(int frame, QSize size);
QImage StillLogo(QSize size);
QImage SplashPicture(QSize size);
QImage AboutBackground(QSize size);
QImage ClosePicture(QSize size);
QImage BackgroundTile();
QIcon GlyphIcon(Glyph glyph, QSize size);
