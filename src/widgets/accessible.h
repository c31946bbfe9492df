#pragma once

// Makes assistive technology see the form as a window and the image control as a canvas: Qt
// knows neither class and would expose both as unnamed fillers. Safe to call more than once.
void install_accessible_roles();
