import { useMemo, useState } from 'react';
import { Check, ChevronsUpDown } from 'lucide-react';
import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { Button, Input } from '@/core/ui';
import { Popover, PopoverContent, PopoverTrigger } from '@/core/ui/Popover';
import { employeesApi } from './api';
import { pickerLabel, pickerSelected, type Employee } from './employeeRules';

/**
 * A searchable chooser over the current portfolio's employees. It reports and matches the record
 * id, so an employee number that equals another record's id can never select the wrong person.
 */
export default function EmployeePicker({
  value,
  onChange,
  placeholder = 'Select employee...',
  labelField = 'full_name',
  disabled = false,
}: {
  value: string | undefined;
  onChange: (value: string) => void;
  placeholder?: string;
  labelField?: keyof Employee;
  disabled?: boolean;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const loaded = useResource(portfolioId === undefined ? null : () => employeesApi.list(portfolioId), [portfolioId]);
  const employees = useMemo(() => loaded.data ?? [], [loaded.data]);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const selected = pickerSelected(employees, value);
  const matches = useMemo(() => {
    const needle = query.trim().toLowerCase();
    return employees.filter((e) => pickerLabel(e, labelField).toLowerCase().includes(needle));
  }, [employees, query, labelField]);

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          role="combobox"
          aria-expanded={open}
          disabled={disabled || loaded.loading}
          className="w-full justify-between font-normal"
        >
          <span className="truncate">
            {loaded.loading ? 'Loading...' : selected ? pickerLabel(selected, labelField) : placeholder}
          </span>
          <ChevronsUpDown className="h-4 w-4 opacity-50" aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-80">
        <p className="px-1 pb-2 text-xs font-semibold text-muted-foreground">Employees</p>
        <Input
          autoFocus
          aria-label="Search employees"
          placeholder="Search employees..."
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
        <ul role="listbox" aria-label="Employees" className="mt-2 max-h-64 overflow-y-auto">
          {matches.length === 0 ? <li className="px-2 py-2 text-sm text-muted-foreground">No employees found.</li> : null}
          {matches.map((employee) => {
            const id = String(employee.id);
            const isSelected = selected !== undefined && String(selected.id) === id;
            return (
              <li key={id} role="option" aria-selected={isSelected}>
                <button
                  type="button"
                  className="flex w-full items-start gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-muted"
                  onClick={() => {
                    onChange(id);
                    setOpen(false);
                  }}
                >
                  <Check className={`mt-0.5 h-4 w-4 ${isSelected ? 'opacity-100' : 'opacity-0'}`} aria-hidden="true" />
                  <span>
                    <span className="block">{pickerLabel(employee, labelField)}</span>
                    <span className="block text-xs text-muted-foreground">
                      #{employee.employee_number ?? employee.employee_id ?? id}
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
