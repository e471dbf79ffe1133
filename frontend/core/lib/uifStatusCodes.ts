// Shared by payroll (terminating an employee) and HR (a termination letter): one list.
/** The UIF employment status codes that end an employment, as the declarations carry them. */
export const TERMINATION_CODES: ReadonlyArray<readonly [string, string]> = [
  ['02', 'Deceased'],
  ['03', 'Retired'],
  ['04', 'Dismissed'],
  ['05', 'Contract expired'],
  ['06', 'Resigned'],
  ['07', 'Constructively dismissed'],
  ['08', 'Employer insolvent'],
  ['09', 'Maternity or adoption'],
  ['10', 'Illness'],
  ['11', 'Retrenched'],
  ['12', 'Transferred'],
  ['13', 'Absconded'],
  ['14', 'Business closed'],
  ['16', 'Voluntary severance'],
  ['17', 'Reduced working time'],
  ['19', 'Parental leave'],
];
