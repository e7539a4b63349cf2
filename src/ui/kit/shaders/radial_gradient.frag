#version 440
// A three-stop radial gradient in item coordinates: colours (unpremultiplied) blended channel by
// channel, the last colour continuing beyond the radius.
layout(location = 0) in vec2 vPosition;

layout(location = 0) out vec4 fragColor;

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

void main()
{
    float t = clamp(length(vPosition - center) / max(radius, 1e-4), 0.0, 1.0);
    vec4 c;
    if (t <= stops.x)
        c = color0;
    else if (t <= stops.y)
        c = mix(color0, color1, (t - stops.x) / max(stops.y - stops.x, 1e-6));
    else if (t <= stops.z)
        c = mix(color1, color2, (t - stops.y) / max(stops.z - stops.y, 1e-6));
    else
        c = color2;
    fragColor = vec4(c.rgb * c.a, c.a) * qt_Opacity;
}
