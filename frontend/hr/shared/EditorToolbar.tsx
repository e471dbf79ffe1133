import type { Editor } from '@tiptap/react';
import { useRef, type ReactNode } from 'react';
import { toast } from '@/core/lib/toast';
import { PLACEHOLDERS } from './editorExtensions';
import { imageFileToPngDataUrl } from './imageFile';

function Tool({
  label,
  active,
  disabled,
  onClick,
  children,
}: {
  label: string;
  active?: boolean;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      aria-pressed={active === undefined ? undefined : active}
      disabled={disabled}
      onMouseDown={(e) => e.preventDefault()}
      onClick={onClick}
      className={`min-w-7 rounded px-1.5 py-0.5 text-xs font-medium hover:bg-muted disabled:opacity-50 ${active ? 'bg-muted' : ''}`}
    >
      {children}
    </button>
  );
}

const Divider = () => <span className="mx-1 h-5 w-px bg-border" aria-hidden="true" />;

/** Formatting, headings, lists, alignment, tables, images and placeholders of the rich-text field. */
export default function EditorToolbar({ editor }: { editor: Editor }) {
  const fileInput = useRef<HTMLInputElement>(null);
  const chain = () => editor.chain().focus();
  const inTable = editor.isActive('table');

  const insertImage = async (file: File | undefined) => {
    if (!file) return;
    try {
      const src = await imageFileToPngDataUrl(file);
      chain()
        .setImage({ src, alt: file.name.replace(/\.[^.]+$/, '') })
        .run();
    } catch (error) {
      toast({
        title: 'Image not added',
        description: error instanceof Error ? error.message : String(error),
        variant: 'destructive',
      });
    }
  };

  return (
    <div role="toolbar" aria-label="Formatting" className="flex flex-wrap items-center gap-0.5 border-b border-border px-2 py-1">
      <Tool label="Bold" active={editor.isActive('bold')} onClick={() => chain().toggleBold().run()}>
        <strong>B</strong>
      </Tool>
      <Tool label="Italic" active={editor.isActive('italic')} onClick={() => chain().toggleItalic().run()}>
        <em>I</em>
      </Tool>
      <Tool label="Underline" active={editor.isActive('underline')} onClick={() => chain().toggleUnderline().run()}>
        <u>U</u>
      </Tool>
      <Divider />
      {([1, 2, 3] as const).map((level) => (
        <Tool
          key={level}
          label={`Heading ${level}`}
          active={editor.isActive('heading', { level })}
          onClick={() => chain().toggleHeading({ level }).run()}
        >
          H{level}
        </Tool>
      ))}
      <Tool label="Bulleted list" active={editor.isActive('bulletList')} onClick={() => chain().toggleBulletList().run()}>
        • List
      </Tool>
      <Tool label="Numbered list" active={editor.isActive('orderedList')} onClick={() => chain().toggleOrderedList().run()}>
        1. List
      </Tool>
      <Divider />
      {(['left', 'center', 'right'] as const).map((side) => (
        <Tool
          key={side}
          label={`Align ${side}`}
          active={editor.isActive({ textAlign: side })}
          onClick={() => chain().setTextAlign(side).run()}
        >
          {side === 'left' ? '⇤' : side === 'center' ? '↔' : '⇥'}
        </Tool>
      ))}
      <Divider />
      <Tool label="Insert table" onClick={() => chain().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run()}>
        Table
      </Tool>
      <Tool label="Add row" disabled={!inTable} onClick={() => chain().addRowAfter().run()}>
        +Row
      </Tool>
      <Tool label="Add column" disabled={!inTable} onClick={() => chain().addColumnAfter().run()}>
        +Col
      </Tool>
      <Tool label="Delete row" disabled={!inTable} onClick={() => chain().deleteRow().run()}>
        −Row
      </Tool>
      <Tool label="Delete column" disabled={!inTable} onClick={() => chain().deleteColumn().run()}>
        −Col
      </Tool>
      <Tool label="Delete table" disabled={!inTable} onClick={() => chain().deleteTable().run()}>
        ×Table
      </Tool>
      <Divider />
      <Tool label="Insert image" onClick={() => fileInput.current?.click()}>
        Image
      </Tool>
      <input
        ref={fileInput}
        type="file"
        accept="image/png,image/jpeg,image/gif"
        className="hidden"
        aria-label="Image file"
        onChange={(e) => {
          void insertImage(e.target.files?.[0]);
          e.target.value = '';
        }}
      />
      <select
        aria-label="Insert placeholder"
        className="ml-1 rounded border border-border bg-background px-1 py-0.5 text-xs"
        value=""
        onChange={(e) => {
          if (e.target.value) chain().insertContent(e.target.value).run();
        }}
      >
        <option value="">Insert placeholder…</option>
        {PLACEHOLDERS.map((p) => (
          <option key={p} value={p}>
            {p}
          </option>
        ))}
      </select>
    </div>
  );
}
