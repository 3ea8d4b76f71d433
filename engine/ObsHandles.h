#pragma once
// libobs's handle types, declared as libobs declares them, for headers that
// only pass the handles around: <obs.h> is some 46,000 lines and would
// otherwise reach every file above the engine.
struct obs_display;
struct obs_scene;
struct obs_scene_item;
struct gs_vertex_buffer;

typedef struct obs_display obs_display_t;
typedef struct obs_scene obs_scene_t;
typedef struct obs_scene_item obs_sceneitem_t;
typedef struct gs_vertex_buffer gs_vertbuffer_t;
