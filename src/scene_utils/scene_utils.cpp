// The scene utilities are header-only; this unit checks that each header stands alone.
#include "scene_utils/button_close.h"
#include "scene_utils/camera_scr.h"
#include "scene_utils/create_lvl.h"
#include "scene_utils/lung.h"
#include "scene_utils/music_sound.h"
#include "scene_utils/remove_time.h"
#include "scene_utils/rotate_sc.h"
#include "scene_utils/screen_shape.h"
