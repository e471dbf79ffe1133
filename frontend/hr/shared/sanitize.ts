/**
 * The front end's HTML allowlist, the same shape as the service's: text structure, emphasis,
 * lists, simple tables, links and images. Applied before the editor, a preview or the public
 * page shows any body, whatever the service already did.
 */
import DOMPurify from 'dompurify';

const ALLOWED_TAGS = [
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'p',
  'br',
  'hr',
  'strong',
  'b',
  'em',
  'i',
  'u',
  's',
  'ul',
  'ol',
  'li',
  'blockquote',
  'table',
  'thead',
  'tbody',
  'tfoot',
  'tr',
  'th',
  'td',
  'a',
  'img',
  'span',
  'div',
  'sub',
  'sup',
  'code',
  'pre',
  'caption',
];
const ALLOWED_ATTR = ['href', 'title', 'src', 'alt', 'width', 'height', 'colspan', 'rowspan', 'start', 'style'];
const ALIGNABLE = /^(P|H[1-6]|TD|TH)$/;
const ALIGNMENT = /^text-align:(left|center|right|justify);?$/;

// As the service does: a style attribute survives only as one text alignment, in its plain form.
DOMPurify.addHook('uponSanitizeAttribute', (node, data) => {
  if (data.attrName !== 'style') return;
  const side = ALIGNMENT.exec(data.attrValue.replace(/\s+/g, '').toLowerCase())?.[1];
  if (side && ALIGNABLE.test(node.nodeName)) data.attrValue = `text-align: ${side}`;
  else data.keepAttr = false;
});
const SAFE_URI = /^(?:https?:|mailto:|#|\/(?!\/)|data:image\/(?:png|jpeg|gif);base64,)/i;

export function cleanHtml(html: unknown): string {
  if (typeof html !== 'string' || !html) return '';
  return DOMPurify.sanitize(html, {
    ALLOWED_TAGS,
    ALLOWED_ATTR,
    ALLOWED_URI_REGEXP: SAFE_URI,
    // Numbers, not addresses: kept without the address check.
    ADD_URI_SAFE_ATTR: ['colspan', 'rowspan', 'width', 'height', 'start'],
    ALLOW_DATA_ATTR: false,
    FORBID_TAGS: ['style', 'script', 'svg', 'math', 'iframe', 'form'],
  });
}
