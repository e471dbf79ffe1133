import { useMemo, useState } from 'react';
import { Check, ChevronsUpDown } from 'lucide-react';
import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { Button, Input } from '@/core/ui';
import { Popover, PopoverContent, PopoverTrigger } from '@/core/ui/Popover';
import { templatesApi, type DocumentTemplate, type TemplateKind } from '../api';

const titleOf = (t: DocumentTemplate) => t.title || `Template #${t.id}`;

/** A searchable chooser over the portfolio's policy or contract templates; a failed load leaves it empty. */
export default function TemplatePicker({
  value,
  onChange,
  kind,
  placeholder = 'Select template...',
  disabled = false,
}: {
  value: string;
  onChange: (id: string, template: DocumentTemplate) => void;
  kind: TemplateKind;
  placeholder?: string;
  disabled?: boolean;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const loaded = useResource(portfolioId === undefined ? null : () => templatesApi.list(portfolioId, kind), [portfolioId, kind]);
  const templates = useMemo(() => loaded.data ?? [], [loaded.data]);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const selected = templates.find((t) => String(t.id) === value);
  const matches = templates.filter((t) => titleOf(t).toLowerCase().includes(query.trim().toLowerCase()));

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          role="combobox"
          aria-label="Template"
          aria-expanded={open}
          disabled={disabled}
          className="w-full justify-between font-normal"
        >
          <span className="truncate">
            {loaded.loading ? 'Loading...' : selected ? titleOf(selected) : value ? `Template #${value}` : placeholder}
          </span>
          <ChevronsUpDown className="h-4 w-4 opacity-50" aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-80">
        <p className="px-1 pb-2 text-xs font-semibold text-muted-foreground">Templates</p>
        <Input
          aria-label="Search templates"
          placeholder="Search templates..."
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <ul role="listbox" aria-label="Templates" className="mt-2 max-h-64 overflow-y-auto">
          {matches.length === 0 ? <li className="px-2 py-2 text-sm text-muted-foreground">No templates found.</li> : null}
          {matches.map((t) => {
            const id = String(t.id);
            return (
              <li key={id} role="option" aria-selected={id === value}>
                <button
                  type="button"
                  className="flex w-full items-start gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-muted"
                  onClick={() => {
                    onChange(id, t);
                    setOpen(false);
                  }}
                >
                  <Check className={`mt-0.5 h-4 w-4 ${id === value ? 'opacity-100' : 'opacity-0'}`} aria-hidden="true" />
                  <span>
                    <span className="block">{titleOf(t)}</span>
                    <span className="block text-xs text-muted-foreground">
                      {kind === 'policy' ? t.policy_type : (t.default_orientation ?? 'portrait')}
                    </span>
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      </PopoverContent>
    </Popover>
  );
}
