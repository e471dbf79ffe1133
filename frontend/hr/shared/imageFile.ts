/** Largest side of an image put into a document: a letterhead logo, not a photograph. */
const MAX_SIDE = 1200;
const MAX_FILE_BYTES = 5 * 1024 * 1024;

/**
 * A chosen image as a PNG data address (the one image format the PDFs draw), scaled down to at
 * most MAX_SIDE pixels on its longer side.
 */
export async function imageFileToPngDataUrl(file: File): Promise<string> {
  if (!/^image\/(png|jpeg|gif)$/.test(file.type)) throw new Error('Choose a PNG, JPEG or GIF image.');
  if (file.size > MAX_FILE_BYTES) throw new Error('The image is larger than 5 MB.');
  const url = URL.createObjectURL(file);
  try {
    const img = new Image();
    await new Promise<void>((resolve, reject) => {
      img.onload = () => resolve();
      img.onerror = () => reject(new Error('The file could not be read as an image.'));
      img.src = url;
    });
    const scale = Math.min(1, MAX_SIDE / Math.max(img.naturalWidth, img.naturalHeight));
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(img.naturalWidth * scale));
    canvas.height = Math.max(1, Math.round(img.naturalHeight * scale));
    const context = canvas.getContext('2d');
    if (!context) throw new Error('The image could not be drawn.');
    context.drawImage(img, 0, 0, canvas.width, canvas.height);
    return canvas.toDataURL('image/png');
  } finally {
    URL.revokeObjectURL(url);
  }
}
