// The picture on the page in its look (the core names them and their
// order: src/player/look/look.h). The raw picture is always painted into
// #screen at its own size; the look decides what is shown of it:
// - pixel: #screen itself, scaled by the browser in blocks;
// - sharp: #sharp, the picture enlarged by whole numbers with smoothing
//   off, which the browser then smooths to the shown size, so every pixel
//   covers the same area;
// - crt: #crt, scan lines, an aperture mask and a glow drawn by WebGL with
//   the native painter's recipe (src/player/look/crt_beam.cpp); without
//   WebGL, or where only a software one is there, the sharp picture with
//   the gaps between its scan lines darkened, the mask and the glow drawn
//   over it by the 2D canvas.
const pageLook = {
  name: 'sharp',
  screen: null,
  sharp: null,
  crt: null,
  gl: null,          // { gl, program, texture, uniforms } once WebGL is there
  overlay: null,     // crt without WebGL: the mask and the gaps, for one size
  glow: null,        // ...and the half-size picture its glow comes from
  crt2d: false,      // crt without WebGL
  shownWidth: 0,
  shownHeight: 0,

  init(screen) {
    this.screen = screen;
    for (const id of ['sharp', 'crt']) {
      const c = document.createElement('canvas');
      c.id = id;
      c.hidden = true;
      screen.after(c);
      this[id] = c;
    }
    this.setUpWebGl();
  },
  // The look by its name; the canvas that shows it replaces the others.
  set(name) {
    this.name = name;
    this.screen.hidden = name !== 'pixel';
    this.sharp.hidden = !(name === 'sharp' || (name === 'crt' && this.crt2d));
    this.crt.hidden = !(name === 'crt' && !this.crt2d);
    this.draw();
  },
  // The shown size of the picture, in CSS pixels.
  layout(width, height) {
    this.shownWidth = width;
    this.shownHeight = height;
    for (const c of [this.screen, this.sharp, this.crt]) {
      c.style.width = width + 'px';
      c.style.height = height + 'px';
    }
    this.draw();
  },
  // Draws the look from #screen (after each picture, a resize, a new look).
  draw() {
    if (this.name === 'pixel' || !this.shownWidth) return;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(this.shownWidth * ratio));
    const height = Math.max(1, Math.round(this.shownHeight * ratio));
    if (this.name === 'sharp' || this.crt2d) this.drawSharp(width, height);
    if (this.name === 'crt') {
      if (this.crt2d) this.drawCrt2d();
      else this.drawCrt(width, height);
    }
  },

  drawSharp(width, height) {
    const sw = this.screen.width, sh = this.screen.height;
    const across = Math.max(1, Math.floor(width / sw)), down = Math.max(1, Math.floor(height / sh));
    if (this.sharp.width !== sw * across || this.sharp.height !== sh * down) {
      this.sharp.width = sw * across;
      this.sharp.height = sh * down;
    }
    const context = this.sharpContext();
    context.imageSmoothingEnabled = false;
    context.drawImage(this.screen, 0, 0, this.sharp.width, this.sharp.height);
  },
  // The sharp canvas goes to the screen on its own, not with the page's
  // other changes: without a GPU that spares the renderer's compositor a
  // copy of each picture (web/bench/page_cpu.sh).
  sharpContext() {
    return this.sharp.getContext('2d', { alpha: false, desynchronized: true });
  },
  // Without WebGL, on the sharp picture: the gaps between the scan lines
  // darkened and the mask's stripes, in one pass of a multiplied overlay,
  // and the glow (the source halved and spread smoothly) added, which also
  // lights the gaps of bright lines. Two passes of the 2D canvas instead of
  // the shader.
  drawCrt2d() {
    const context = this.sharpContext();
    const width = this.sharp.width, height = this.sharp.height;
    context.globalCompositeOperation = 'multiply';
    context.drawImage(this.crtOverlay(width, height, scanLines(this.screen.height)), 0, 0);
    context.globalCompositeOperation = 'lighter';
    context.globalAlpha = kGlow2d;
    context.imageSmoothingEnabled = true;
    context.drawImage(this.glowSource(), 0, 0, width, height);
    context.globalAlpha = 1;
    context.globalCompositeOperation = 'source-over';
  },
  // The mask's red, green and blue stripes (as wide as the shader's for this
  // width), darker in the gaps between the scan lines; drawn once a size.
  crtOverlay(width, height, lines) {
    const o = this.overlay;
    if (o && o.width === width && o.height === height && o.lines === lines) return o.canvas;
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { alpha: false });
    const stripe = Math.max(1, Math.floor(width / 1280));
    const other = Math.round(kMaskOther * 255);
    ['rgb(255,OTHER,OTHER)', 'rgb(OTHER,255,OTHER)', 'rgb(OTHER,OTHER,255)'].forEach((colour, i) => {
      context.fillStyle = colour.replaceAll('OTHER', other);
      for (let x = i * stripe; x < width; x += 3 * stripe) context.fillRect(x, 0, stripe, height);
    });
    const pitch = height / lines;
    context.fillStyle = `rgba(0, 0, 0, ${kGapDark})`;
    for (let line = 0; line < lines; ++line) {
      context.fillRect(0, Math.round((line + 0.75) * pitch), width, Math.max(1, Math.round(pitch / 2)));
    }
    this.overlay = { width, height, lines, canvas };
    return canvas;
  },
  // The picture at half its size, smoothed: each pixel the mean of four.
  glowSource() {
    const w = Math.max(1, this.screen.width >> 1), h = Math.max(1, this.screen.height >> 1);
    if (!this.glow) this.glow = document.createElement('canvas');
    if (this.glow.width !== w || this.glow.height !== h) {
      this.glow.width = w;
      this.glow.height = h;
    }
    const context = this.glow.getContext('2d', { alpha: false });
    context.imageSmoothingEnabled = true;
    context.drawImage(this.screen, 0, 0, w, h);
    return this.glow;
  },

  setUpWebGl() {
    const gl = this.crt.getContext('webgl', { alpha: false, antialias: false, preserveDrawingBuffer: true });
    if (!gl || softwareWebGl(gl)) {
      this.crt2d = true;
      return;
    }
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, kCrtVertexShader));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, kCrtFragmentShader));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      this.crt2d = true;
      return;
    }
    gl.useProgram(program);
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const at = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(at);
    gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    // (No destructuring here: the build's JavaScript minifier mangles it.)
    const settings = [gl.TEXTURE_MIN_FILTER, gl.NEAREST, gl.TEXTURE_MAG_FILTER, gl.NEAREST,
      gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE];
    for (let i = 0; i < settings.length; i += 2) gl.texParameteri(gl.TEXTURE_2D, settings[i], settings[i + 1]);
    const uniforms = {};
    for (const name of ['source', 'sourceSize', 'outSize', 'scanLines']) uniforms[name] = gl.getUniformLocation(program, name);
    this.gl = { gl, uniforms };
  },
  drawCrt(width, height) {
    const gl = this.gl.gl, uniforms = this.gl.uniforms;
    if (this.crt.width !== width || this.crt.height !== height) {
      this.crt.width = width;
      this.crt.height = height;
    }
    gl.viewport(0, 0, width, height);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, this.screen);
    gl.uniform1i(uniforms.source, 0);
    gl.uniform2f(uniforms.sourceSize, this.screen.width, this.screen.height);
    gl.uniform2f(uniforms.outSize, width, height);
    gl.uniform1f(uniforms.scanLines, scanLines(this.screen.height));
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  },
};

// True for WebGL drawn by a software rasteriser (as in a virtual machine
// or a browser without a GPU): the shader would cost several cores there,
// the canvas's scan lines a fraction of one.
function softwareWebGl(gl) {
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  return /SwiftShader|llvmpipe|softpipe|Software/i.test(renderer);
}

// The mask's and the glow's share, as in the shader below.
const kMaskOther = 0.6, kGlowLight = 26 / 256;
// The canvas without WebGL: how dark it draws the gaps between the scan
// lines, and its glow, stronger than the shader's: a multiplied overlay
// only darkens, so the glow also gives back the light that the shader's
// beam gain keeps.
const kGapDark = 0.3, kGlow2d = 0.2;

// Scan lines a monitor draws for a picture of that many lines: the
// 200-line modes are double-scanned.
function scanLines(height) { return height <= 240 ? 2 * height : height; }

const kCrtVertexShader = `
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;

// The native painter's recipe per output pixel: the source spread across by
// whole numbers and area, the two nearest scan lines each by its spot (a
// Gaussian whose width grows with the level, averaged over the pixel's
// height), the mask's stripes, and the glow (a box of the source around it).
const kCrtFragmentShader = `
precision highp float;
uniform sampler2D source;
uniform vec2 sourceSize, outSize;
uniform float scanLines;
const float spotDark = 0.18, spotBright = 0.44, gain = 1.12, maskOther = ${kMaskOther}, glowLight = ${kGlowLight};

vec3 texel(float x, float row) { return texture2D(source, vec2((x + 0.5) / sourceSize.x, (row + 0.5) / sourceSize.y)).rgb; }
// The source row across at output column x, as the sharp look spreads it.
vec3 across(float x, float row) {
  float k = max(1.0, floor(outSize.x / sourceSize.x));
  float scale = sourceSize.x * k / outSize.x;
  float lo = x * scale, hi = (x + 1.0) * scale;
  float first = floor(lo / k), second = floor((hi - 0.001) / k);
  if (first == second) return texel(first, row);
  float share = (hi - second * k) / (hi - lo);
  return mix(texel(first, row), texel(second, row), share);
}
float spot(float d, float width) { return exp(-d * d / (2.0 * width * width)); }

void main() {
  float x = floor(gl_FragCoord.x), y = outSize.y - 1.0 - floor(gl_FragCoord.y);
  float pitch = outSize.y / scanLines;
  float shift = floor(pitch / 2.0) + 0.5 - pitch / 2.0;
  float at = (y + 0.5 - shift) / pitch - 0.5;
  float above = floor(at);
  vec2 dark = vec2(0.0), bright = vec2(0.0);
  for (int k = 0; k < 8; ++k) {
    float s = (y + (float(k) + 0.5) / 8.0 - shift) / pitch - 0.5;
    dark += vec2(spot(s - above, spotDark), spot(above + 1.0 - s, spotDark)) / 8.0;
    bright += vec2(spot(s - above, spotBright), spot(above + 1.0 - s, spotBright)) / 8.0;
  }
  if (above < 0.0) { dark.x = 0.0; bright.x = 0.0; }
  if (above + 1.0 >= scanLines) { dark.y = 0.0; bright.y = 0.0; }
  float lineA = clamp(above, 0.0, scanLines - 1.0), lineB = clamp(above + 1.0, 0.0, scanLines - 1.0);
  float rowA = floor(lineA * sourceSize.y / scanLines), rowB = floor(lineB * sourceSize.y / scanLines);
  vec3 a = across(x, rowA), b = across(x, rowB);
  vec3 beam = a * gain * (dark.x + (bright.x - dark.x) * a) + b * gain * (dark.y + (bright.y - dark.y) * b);
  float stripe = max(1.0, floor(outSize.x / 1280.0));
  float colour = mod(floor(x / stripe), 3.0);
  vec3 mask = vec3(maskOther);
  if (colour == 0.0) mask.r = 1.0; else if (colour == 1.0) mask.g = 1.0; else mask.b = 1.0;
  // The glow: the source around the nearer line's row, sampled on a grid.
  float rowGlow = at - above < 0.5 ? rowA : rowB;
  float sx = (x + 0.5) * sourceSize.x / outSize.x - 0.5;
  float rx = max(1.0, floor(sourceSize.x / 160.0)), ry = max(1.0, floor(sourceSize.y / 100.0));
  vec3 glow = vec3(0.0);
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      glow += texel(clamp(floor(sx + float(i) * rx), 0.0, sourceSize.x - 1.0),
                    clamp(rowGlow + float(j) * ry, 0.0, sourceSize.y - 1.0));
  gl_FragColor = vec4(min(min(beam, vec3(2.0)) * mask + glow * glowLight / 9.0, vec3(1.0)), 1.0);
}`;
