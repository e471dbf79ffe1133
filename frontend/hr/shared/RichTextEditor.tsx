import { useEffect, useRef } from 'react';
import { EditorContent, useEditor } from '@tiptap/react';
import { cleanHtml } from './sanitize';
import { editorExtensions } from './editorExtensions';
import EditorToolbar from './EditorToolbar';

/**
 * The rich-text field of HR documents: typing, pasting, the usual keyboard formatting and a
 * toolbar (headings, lists, alignment, tables, images, placeholders). Every
 * value it is given is cleaned first. It reports its HTML on each change and when left, and takes
 * a value from outside only when that differs from what it last reported and from what it shows.
 */
export default function RichTextEditor({
  value,
  onChange,
  placeholder,
  minHeight = 160,
  label,
}: {
  value: string;
  onChange: (html: string) => void;
  placeholder?: string;
  minHeight?: number;
  label: string;
}) {
  const reported = useRef(value);
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;
  const report = (html: string) => {
    reported.current = html;
    onChangeRef.current(html);
  };
  const editor = useEditor({
    extensions: editorExtensions,
    content: cleanHtml(value),
    immediatelyRender: true,
    shouldRerenderOnTransaction: true,
    editorProps: {
      attributes: {
        'aria-label': label,
        'aria-multiline': 'true',
        role: 'textbox',
        class: 'hr-document max-w-none px-3 py-2',
        style: `min-height:${minHeight}px`,
      },
    },
    onUpdate: ({ editor: current }) => report(current.isEmpty ? '' : current.getHTML()),
    onBlur: ({ editor: current }) => report(current.isEmpty ? '' : current.getHTML()),
  });

  useEffect(() => {
    if (!editor || value === reported.current) return;
    const shown = editor.isEmpty ? '' : editor.getHTML();
    if (value === shown) return;
    reported.current = value;
    editor.commands.setContent(cleanHtml(value), { emitUpdate: false });
  }, [editor, value]);

  const empty = !value || editor?.isEmpty;
  return (
    <div className="rounded-md border border-border bg-background">
      {editor ? <EditorToolbar editor={editor} /> : null}
      <div className="relative">
        {empty && placeholder ? (
          <span className="pointer-events-none absolute left-3 top-2 text-sm text-muted-foreground" aria-hidden="true">
            {placeholder}
          </span>
        ) : null}
        <EditorContent editor={editor} />
      </div>
    </div>
  );
}
