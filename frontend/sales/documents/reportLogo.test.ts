// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadLogoPng, toPngDataUrl } from './reportLogo';

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);
const JPEG = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a, 0x46]);

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the report logo', () => {
  it('keeps a PNG as it is and draws anything else to a canvas exported as PNG', async () => {
    expect(await toPngDataUrl(new Blob([PNG], { type: 'image/png' }))).toMatch(/^data:image\/png;base64,/);

    const close = vi.fn();
    vi.stubGlobal(
      'createImageBitmap',
      vi.fn(async () => ({ width: 4, height: 3, close })),
    );
    const drawImage = vi.fn();
    const toDataURL = vi.fn(() => 'data:image/png;base64,CONVERTED');
    const realCreate = document.createElement.bind(document);
    vi.spyOn(document, 'createElement').mockImplementation((tag: string) =>
      tag === 'canvas'
        ? (Object.assign(realCreate('canvas'), { getContext: () => ({ drawImage }), toDataURL }) as HTMLCanvasElement)
        : realCreate(tag),
    );
    expect(await toPngDataUrl(new Blob([JPEG], { type: 'image/jpeg' }))).toBe('data:image/png;base64,CONVERTED');
    expect(toDataURL).toHaveBeenCalledWith('image/png');
    expect(drawImage).toHaveBeenCalled();
    expect(close).toHaveBeenCalled();
  });

  it('is left out, without an error, when it cannot be loaded or decoded', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('', { status: 404 })),
    );
    expect(await loadLogoPng('/uploads/logos/missing.png')).toBeNull();
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response(new Blob([JPEG]))),
    );
    vi.stubGlobal(
      'createImageBitmap',
      vi.fn(async () => Promise.reject(new Error('cannot decode'))),
    );
    expect(await loadLogoPng('https://example.test/logo.jpg')).toBeNull();
    expect(await loadLogoPng(null)).toBeNull();
  });
});
