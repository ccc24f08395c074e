// The document window of GS pitch data: an opened GS file or the GS result
// of a recognition run. It shows the data as one picture with its length and
// time tick above, saves it to a GS file, and on a double click runs the
// recognition from it.
//
// The window owns its data. Saving is staged: a failed write leaves any
// earlier file whole. GUI thread only.
#pragma once

#include <QLabel>
#include <QString>
#include <memory>

#include "app/windows/gen_mdi_child.h"
#include "app/windows/gs_view.h"
#include "engine/hfguess.h"

class TGSChild final : public TGenMDIChild {
public:
    // Opens a GS file; throws "Error reading GS file (May be wrong version)".
    TGSChild(TChildHost& host, const QString& fileName, QWidget* parent = nullptr);
    // A recognition result from the source named `sourceName` (bare name).
    TGSChild(TChildHost& host, const QString& sourceName, std::unique_ptr<hfguess> data, QWidget* parent = nullptr);

    hfguess& Data() { return *data_; }
    GSView* View() const { return gsView_; }
    QLabel* TimeTickLabel() const { return timeTickL_; }

protected:
    bool WriteDocument(const char* path) override;

private:
    void buildControls();
    void buildPicture();
    void GSViewDblClick();

    std::unique_ptr<hfguess> data_;
    GSView* gsView_ = nullptr;
    QLabel* timeTickL_ = nullptr;
};
