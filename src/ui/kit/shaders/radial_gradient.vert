#version 440
layout(location = 0) in vec4 position;

layout(location = 0) out vec2 vPosition;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float radius;
    vec2 center;
    vec4 stops;
    vec4 color0;
    vec4 color1;
    vec4 color2;
};

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    vPosition = position.xy;
    gl_Position = qt_Matrix * position;
}
