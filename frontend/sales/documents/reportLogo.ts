/**
 * The report's logo as a PNG data address. jspdf draws PNG reliably; JPEG, WebP and the rest are
 * decoded and drawn to a canvas, then exported as PNG. Any failure means "no logo".
 */
import { publicAssetUrl } from '@/core/api';

export function logoAddress(path: string): string {
  if (path.startsWith('/uploads/')) return publicAssetUrl(path) ?? path;
  if (path.startsWith('/')) return `${window.location.origin}${path}`;
  return path;
}

async function pngDataUrl(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return `data:image/png;base64,${btoa(binary)}`;
}

async function isPng(blob: Blob): Promise<boolean> {
  const head = new Uint8Array(await blob.slice(0, 8).arrayBuffer());
  return [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a].every((byte, i) => head[i] === byte);
}

/** Any image the engine decodes, re-encoded as PNG. */
export async function toPngDataUrl(blob: Blob): Promise<string> {
  if (await isPng(blob)) return pngDataUrl(blob);
  const bitmap = await createImageBitmap(blob);
  try {
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('no canvas');
    context.drawImage(bitmap, 0, 0);
    return canvas.toDataURL('image/png');
  } finally {
    bitmap.close();
  }
}

export async function loadLogoPng(path: string | null | undefined): Promise<string | null> {
  if (!path) return null;
  try {
    const reply = await fetch(logoAddress(path));
    if (!reply.ok) return null;
    return await toPngDataUrl(await reply.blob());
  } catch {
    return null; // a logo that will not load leaves the header without one
  }
}
