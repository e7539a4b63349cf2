#version 440
// A filled circle with an anti-aliased edge one device pixel wide.
layout(location = 0) in vec2 vOffset;
layout(location = 1) in float vRadius;
layout(location = 2) in vec4 vColor;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
};

void main()
{
    float distance = length(vOffset);
    float pixel = max(fwidth(distance), 1e-4);
    float coverage = clamp((vRadius - distance) / pixel + 0.5, 0.0, 1.0);
    fragColor = vColor * coverage;
}
