// Every control kind and the form, for form classes.
#pragma once

#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/colors.h"
#include "ui/combo_box.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/option_button.h"
#include "ui/text_box.h"
#include "ui/timer.h"
