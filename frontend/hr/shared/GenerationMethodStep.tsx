/**
 * The "choose a method" step of the HR document dialogs: draft with the built-in writer from a
 * type and extra details, or pick a template (or go straight to the editor).
 */
import { Lightbulb } from 'lucide-react';
import { Button, Field, Textarea } from '@/core/ui';
import type { DocumentTemplate, TemplateKind } from '../api';
import TemplatePicker from './TemplatePicker';
import type { TypeOption } from './documentTypes';

/** The native select's look, shared by the HR dialogs. */
export const selectClass = 'h-10 w-full rounded-md border border-border bg-background px-3 text-sm';

export default function GenerationMethodStep({
  subject,
  typeLabel,
  typeId,
  detailsId,
  types,
  docType,
  details,
  detailsExample,
  tipRest,
  generating,
  templateKind,
  templateId,
  onDocType,
  onDetails,
  onGenerate,
  onTemplate,
  onBack,
  onEditor,
}: {
  /** "document" or "contract", as the question names it. */
  subject: string;
  typeLabel: string;
  typeId: string;
  detailsId: string;
  types: readonly TypeOption[];
  docType: string;
  details: string;
  detailsExample: string;
  /** The tip's text after "extra_context:". */
  tipRest: string;
  generating: boolean;
  templateKind: TemplateKind;
  templateId: string;
  onDocType: (key: string) => void;
  onDetails: (text: string) => void;
  onGenerate: () => void;
  onTemplate: (id: string, template: DocumentTemplate) => void;
  onBack: () => void;
  onEditor: () => void;
}) {
  return (
    <div className="space-y-4">
      <p className="font-medium">How would you like to create this {subject}?</p>
      <p className="text-sm text-muted-foreground">Choose AI generation, template, or start from scratch</p>
      <div className="grid gap-3 md:grid-cols-2">
        <div className="space-y-3 rounded-md border border-border p-4">
          <h3 className="font-semibold">AI Generator</h3>
          <p className="text-sm text-muted-foreground">Let AI create it for you</p>
          <Field label={typeLabel} htmlFor={typeId}>
            <select id={typeId} className={selectClass} value={docType} onChange={(e) => onDocType(e.target.value)}>
              <option value="">Select type</option>
              {types.map(([key, label]) => (
                <option key={key} value={key}>
                  {label}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Extra Details (Optional)" htmlFor={detailsId}>
            <Textarea
              id={detailsId}
              className="font-mono"
              rows={4}
              placeholder={detailsExample}
              value={details}
              onChange={(e) => onDetails(e.target.value)}
            />
          </Field>
          <p className="text-xs text-muted-foreground">
            <Lightbulb className="mr-1 inline h-3 w-3" aria-hidden="true" />
            Tip: Use <code>extra_context:</code> {tipRest}
          </p>
          <Button onClick={onGenerate} disabled={!docType || generating}>
            {generating ? 'Generating...' : 'Generate with AI'}
          </Button>
        </div>
        <div className="space-y-3 rounded-md border border-border p-4">
          <h3 className="font-semibold">Template or Manual</h3>
          <p className="text-sm text-muted-foreground">Use existing template or write your own</p>
          <p className="text-sm font-medium">Template (Optional)</p>
          <TemplatePicker kind={templateKind} value={templateId} onChange={onTemplate} />
          <Button variant="outline" onClick={onEditor}>
            Continue to Editor →
          </Button>
        </div>
      </div>
      <div className="flex justify-between">
        <Button variant="outline" onClick={onBack}>
          ← Back
        </Button>
        <Button variant="outline" onClick={onEditor}>
          Skip to Editor →
        </Button>
      </div>
    </div>
  );
}
