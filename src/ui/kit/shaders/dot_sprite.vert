#version 440
// One corner of a dot's quad: its position, its offset from the dot's centre, the dot's radius
// and its premultiplied colour.
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 offset;
layout(location = 2) in float radius;
layout(location = 3) in vec4 color;

layout(location = 0) out vec2 vOffset;
layout(location = 1) out float vRadius;
layout(location = 2) out vec4 vColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
};

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    vOffset = offset;
    vRadius = radius;
    vColor = color * qt_Opacity;
    gl_Position = qt_Matrix * position;
}
