#pragma once

#include <gst/base/gstpushsrc.h>
#include <gst/gst.h>

G_BEGIN_DECLS

// tvnjaisrc: a live source of the grabber's images.
#define TVN_TYPE_JAI_SRC (tvn_jai_src_get_type())
G_DECLARE_FINAL_TYPE(TvnJaiSrc, tvn_jai_src, TVN, JAI_SRC, GstPushSrc)

G_END_DECLS
