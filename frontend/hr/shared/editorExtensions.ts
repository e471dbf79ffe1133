import StarterKit from '@tiptap/starter-kit';
import { Table, TableCell, TableHeader, TableRow } from '@tiptap/extension-table';
import Image from '@tiptap/extension-image';
import TextAlign from '@tiptap/extension-text-align';

/**
 * Everything the stored-HTML allowlist keeps has a node or mark here, so that opening and saving
 * a body never drops it: headings, lists (with their start number), tables, images (also as data
 * addresses: a pasted logo), links and text alignment.
 */
export const editorExtensions = [
  StarterKit.configure({ link: { openOnClick: false, autolink: false } }),
  Table.configure({ resizable: false }),
  TableRow,
  TableHeader,
  TableCell,
  Image.configure({ allowBase64: true, inline: false }),
  TextAlign.configure({ types: ['heading', 'paragraph'], alignments: ['left', 'center', 'right', 'justify'] }),
];

/** Placeholders the documents fill from the business and the person (documentText). */
export const PLACEHOLDERS = [
  '[Company Name]',
  '[Company Address]',
  '[Employee Full Name]',
  '[Employee First Name]',
  '[Employee Last Name]',
  '[Employee ID]',
  '[Job Title/Position]',
  '[Department]',
  '[Start Date]',
  '[Salary/Amount]',
  '[Date]',
] as const;
