#pragma once

// Everything the host defines: its interfaces with their identifiers, the image record, the
// callback types, and the identifiers of the class, type library and property pages.

#include "host/adjustment.h"
#include "host/advance_settings_prop.h"
#include "host/buffer_usage_prop.h"
#include "host/callbacks.h"
#include "host/generic_grabber.h"
#include "host/grabber_input.h"
#include "host/identifiers.h"
#include "host/image_header.h"
#include "host/image_prop.h"
#include "host/input_support.h"
#include "host/settings_prop.h"
#include "host/tavrin_jai.h"
#include "host/time_source_prop.h"
